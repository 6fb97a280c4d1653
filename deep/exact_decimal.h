// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A decimal number taken exactly as written: any number of digits, and an
// exponent. It is the rational sign * digits * 10^exponent, never rounded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "deep/mp.h"

namespace zorvix {

// The largest exponent magnitude a decimal may have after its point is moved
// to the end of its digits.
inline constexpr std::int64_t MaxDecimalExponent = 100000;

class ExactDecimal {
public:
    // "[+-]digits[.digits][(e|E)[+-]digits]" with at least one digit before
    // the exponent; nothing else, no spaces. Empty on anything else or an
    // exponent beyond MaxDecimalExponent.
    [[nodiscard]] static std::optional<ExactDecimal> Parse(std::string_view text);
    // The value of a long double, which is a binary fraction and so a finite decimal.
    [[nodiscard]] static ExactDecimal Of(long double value);
    // The multiple of 10^exponent nearest to q (halves away from zero): q
    // itself when it is one. Empty if the result's exponent would pass
    // MaxDecimalExponent.
    [[nodiscard]] static std::optional<ExactDecimal> Nearest(mpq_srcptr q, std::int64_t exponent);

    // Sign, digits without leading or trailing zeros, exponent: "-75e-2";
    // equal values have equal texts, and Parse reads it back.
    [[nodiscard]] const std::string& Canonical() const noexcept { return m_canonical; }
    // The value as an exact rational.
    void ToRational(mpq_ptr out) const;
    [[nodiscard]] bool IsZero() const noexcept { return m_digits == "0"; }
    [[nodiscard]] bool Negative() const noexcept { return m_negative; }
    // The decimal exponent of the leading digit: floor(log10 |value|) for a value other than 0.
    [[nodiscard]] std::int64_t LeadingExponent() const noexcept;

private:
    ExactDecimal(bool negative, std::string digits, std::int64_t exponent);

    bool m_negative = false;
    std::string m_digits;     // no leading zeros; "0" for zero
    std::int64_t m_exponent;  // value = digits * 10^exponent
    std::string m_canonical;
};

// The rational a decimal text names; empty where Parse refuses the text.
[[nodiscard]] std::optional<MpRational> RationalOf(std::string_view text);

}  // namespace zorvix
