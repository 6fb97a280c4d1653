#include "engine/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zorvix {
namespace {

// 0.d1d2...dk x 10^exponent with d1 != 0 and no trailing zeros.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// 18 significant digits, correctly rounded, then cut to `keep` digits, rounding
// half up on the first dropped digit.
Decimal ToDecimal(Extended magnitude, int keep)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", magnitude);  // d.ddddddddddddddddde+XX
    std::string all;
    all.push_back(text[0]);
    all.append(text + 2, 17);
    Decimal d;
    d.exponent = std::atoi(text + 20) + 1;

    d.digits = all.substr(0, static_cast<std::size_t>(keep));
    if (all[static_cast<std::size_t>(keep)] >= '5') {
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

std::string Fixed(const Decimal& d, std::string_view separator)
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

std::string Scientific(const Decimal& d, std::string_view separator)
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

std::string FormatGeneral(Extended value, int digits, std::string_view separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (!std::isnormal(value))
        return "0";
    const Decimal d = ToDecimal(std::fabs(value), std::clamp(digits, 1, 17));
    std::string out = value < 0 ? "-" : "";
    if (d.exponent >= -3 && d.exponent <= digits)
        out += Fixed(d, separator);
    else
        out += Scientific(d, separator);
    return out;
}

}  // namespace zorvix
