// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The general number format of the parameter texts and the gallery captions.

#include <string>
#include <string_view>

#include "engine/types.h"

namespace zorvix {

// 0.d1d2...dk x 10^exponent, d1 not zero.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// The 18 significant decimal digits of a positive finite value, correctly
// rounded, whatever the C library's locale: they must not depend on the
// locale's decimal point, which the caller inserts afterwards.
[[nodiscard]] DecimalDigits SignificantDigits(Extended magnitude);

// value with at most `digits` significant digits: fixed notation for decimal
// exponents -3 ... digits, scientific ("1.235E4", "1.234E-5") otherwise.
// Zero and values below the normal extended range give "0". The separator is
// the locale's decimal separator, passed in by the caller.
[[nodiscard]] std::string FormatGeneral(Extended value, int digits, std::string_view separator);

}  // namespace zorvix
