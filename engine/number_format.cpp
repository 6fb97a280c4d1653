// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace zorvix {
namespace {

constexpr int AllDigits = 18;

// Cuts 18 digits to `keep`, rounding up on a first dropped digit of 5 or more.
// The 18 digits are already rounded, so this rounds twice on purpose: a value
// just below a decimal half shows as rounded up.
DecimalDigits KeepDigits(DecimalDigits all, int keep)
{
    const bool up = all.digits[static_cast<std::size_t>(keep)] >= '5';
    DecimalDigits d{all.digits.substr(0, static_cast<std::size_t>(keep)), all.exponent};
    if (up) {
        int k = keep - 1;
        while (k >= 0 && d.digits[static_cast<std::size_t>(k)] == '9')
            d.digits[static_cast<std::size_t>(k--)] = '0';
        if (k < 0) {
            d.digits = "1";
            ++d.exponent;
        } else {
            ++d.digits[static_cast<std::size_t>(k)];
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

std::string Fixed(const DecimalDigits& d, std::string_view separator)
{
    const auto k = static_cast<int>(d.digits.size());
    std::string out;
    if (d.exponent <= 0) {
        out = "0";
        out += separator;
        out.append(static_cast<std::size_t>(-d.exponent), '0');
        out += d.digits;
        return out;
    }
    out = d.digits.substr(0, static_cast<std::size_t>(std::min(k, d.exponent)));
    if (k < d.exponent)
        out.append(static_cast<std::size_t>(d.exponent - k), '0');
    if (k > d.exponent) {
        out += separator;
        out += d.digits.substr(static_cast<std::size_t>(d.exponent));
    }
    return out;
}

std::string Scientific(const DecimalDigits& d, std::string_view separator)
{
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) {
        out += separator;
        out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.exponent - 1);  // a negative exponent brings its "-"
    return out;
}

}  // namespace

DecimalDigits SignificantDigits(Extended magnitude)
{
    // "d.ddddddddddddddddde+x": unlike printf, to_chars writes the C locale's
    // point whatever the global locale is.
    char text[64];
    const char* end =
        std::to_chars(std::begin(text), std::end(text), magnitude, std::chars_format::scientific, AllDigits - 1).ptr;
    const std::string_view written(text, static_cast<std::size_t>(end - text));
    const std::size_t e = written.find('e');
    DecimalDigits d;
    std::copy_if(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(e), std::back_inserter(d.digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    std::string_view power = written.substr(e + 1);
    if (power.starts_with('+'))
        power.remove_prefix(1);  // from_chars takes no plus sign
    int exponent = 0;
    std::from_chars(power.data(), power.data() + power.size(), exponent);
    d.exponent = exponent + 1;
    return d;
}

std::string FormatGeneral(Extended value, int digits, std::string_view separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (!std::isnormal(value))
        return "0";
    const DecimalDigits d = KeepDigits(SignificantDigits(std::fabs(value)), std::clamp(digits, 1, AllDigits - 1));
    std::string out = value < 0 ? "-" : "";
    if (d.exponent >= -3 && d.exponent <= digits)
        out += Fixed(d, separator);
    else
        out += Scientific(d, separator);
    return out;
}

}  // namespace zorvix
