// SPDX-License-Identifier: GPL-3.0-or-later
#include "deep/exact_decimal.h"

#include <cmath>
#include <vector>

namespace zorvix {
namespace {

// Turns decimal text, long doubles and GMP rationals into exact decimals and back, without binary
// rounding. Parse splits the text into a digit string and an exponent, and the private constructor
// brings that pair to its one normal form, so equal values share a canonical text. Nearest rounds
// in integer arithmetic, then writes its result as text for Parse to read, so both apply the same
// exponent limit. RationalOf chains Parse and ToRational.
bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Reads "[+-]digits" with at most 18 digits beyond leading zeros; false otherwise.
bool ParseExponent(std::string_view text, std::int64_t& out) noexcept
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    std::int64_t value = 0;
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
        // Testing before the multiplication keeps the value at or below 10000009, so it cannot
        // overflow however long the text is. The real limit is applied in Parse, once the fraction
        // digits are counted.
        if (value > MaxDecimalExponent * 10)
            return false;
        value = value * 10 + (c - '0');
    }
    out = negative ? -value : value;
    return true;
}

}  // namespace

// Expects digits without leading zeros. For example "1250" with exponent 1 becomes "125" with
// exponent 2.
ExactDecimal::ExactDecimal(bool negative, std::string digits, std::int64_t exponent)
    : m_negative(negative), m_digits(std::move(digits)), m_exponent(exponent)
{
    // Trailing zeros move into the exponent, so that equal values have one text.
    while (m_digits.size() > 1 && m_digits.back() == '0') {
        m_digits.pop_back();
        ++m_exponent;
    }
    // Zero has one form whatever its sign or exponent, so "-0" and "0e5" both give "0e0".
    if (m_digits == "0") {
        m_negative = false;
        m_exponent = 0;
    }
    m_canonical = (m_negative ? "-" : "") + m_digits + "e" + std::to_string(m_exponent);
}

std::optional<ExactDecimal> ExactDecimal::Parse(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    std::int64_t fractionDigits = 0;
    bool point = false;
    std::size_t k = 0;
    for (; k < text.size(); ++k) {
        const char c = text[k];
        if (IsDigit(c)) {
            // Leading zeros are dropped here yet still counted below once the point is passed:
            // "0.05" keeps "5" with two fraction digits, giving 5e-2.
            if (!(digits.empty() && c == '0'))
                digits.push_back(c);
            fractionDigits += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Counts the digits read, leading zeros included, so "." is refused while ".5", "5." and "0"
    // pass.
    const std::size_t mantissaLength = k - (point ? 1 : 0);
    if (mantissaLength == 0)
        return std::nullopt;
    std::int64_t exponent = 0;
    if (k < text.size()) {
        if (text[k] != 'e' && text[k] != 'E')
            return std::nullopt;
        if (!ParseExponent(text.substr(k + 1), exponent))
            return std::nullopt;
    }
    if (digits.empty())
        digits = "0";
    // Each digit kept moves the point; fraction digits that were leading zeros count too.
    const std::int64_t scaled = exponent - fractionDigits;
    ExactDecimal value(negative, std::move(digits), scaled);
    // Checked after the constructor has moved trailing zeros: "10e-100001" passes as 1e-100000,
    // while "10e100000" becomes 1e100001 and is refused.
    if (std::llabs(value.m_exponent) > MaxDecimalExponent)
        return std::nullopt;
    return value;
}

ExactDecimal ExactDecimal::Of(long double value)
{
    // value = m * 2^e with a 64-bit integer m; for e < 0 that is m * 5^-e * 10^e.
    if (value == 0)
        return ExactDecimal(false, "0", 0);
    const bool negative = std::signbit(value);
    int binaryExponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &binaryExponent);
    // The fraction lies in [1/2, 1), so scaling by 2^64 gives an integer that fills 64 bits and
    // the cast drops nothing.
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    binaryExponent -= 64;
    mpz_t digits;
    mpz_init(digits);
    mpz_import(digits, 1, 1, sizeof significand, 0, 0, &significand);
    std::int64_t decimalExponent = 0;
    if (binaryExponent >= 0) {
        mpz_mul_2exp(digits, digits, static_cast<mp_bitcnt_t>(binaryExponent));
    } else {
        mpz_t five;
        mpz_init(five);
        // 2^-n equals 5^n * 10^-n, so 0.75 becomes (0.75 * 2^64) * 5^64 with exponent -64, which
        // the constructor reduces to 75e-2.
        mpz_ui_pow_ui(five, 5, static_cast<unsigned long>(-binaryExponent));
        mpz_mul(digits, digits, five);
        mpz_clear(five);
        decimalExponent = binaryExponent;
    }
    char* text = mpz_get_str(nullptr, 10, digits);
    std::string decimal(text);
    // GMP allocated the text with its own allocator, so it must go back through GMP's matching
    // free function, with the size including the terminating null.
    void (*freeText)(void*, std::size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &freeText);
    freeText(text, decimal.size() + 1);
    mpz_clear(digits);
    return ExactDecimal(negative, std::move(decimal), decimalExponent);
}

std::int64_t ExactDecimal::LeadingExponent() const noexcept
{
    // For 75e-2 this is -2 + 2 - 1 = -1. Zero gives 0.
    return m_exponent + static_cast<std::int64_t>(m_digits.size()) - 1;
}

void ExactDecimal::ToRational(mpq_ptr out) const
{
    mpz_t power;
    mpz_init(power);
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(std::llabs(m_exponent)));
    mpq_set_str(out, m_digits.c_str(), 10);
    if (m_exponent >= 0)
        mpz_mul(mpq_numref(out), mpq_numref(out), power);
    else
        mpz_mul(mpq_denref(out), mpq_denref(out), power);
    // GMP's rational arithmetic expects lowest terms: 75e-2 arrives here as 75/100 and leaves as
    // 3/4.
    mpq_canonicalize(out);
    if (m_negative)
        mpq_neg(out, out);
    mpz_clear(power);
}

std::optional<ExactDecimal> ExactDecimal::Nearest(mpq_srcptr q, std::int64_t exponent)
{
    // Refusing early also bounds the size of the power of ten computed below.
    if (exponent > MaxDecimalExponent || exponent < -MaxDecimalExponent)
        return std::nullopt;
    // |q| / 10^exponent, rounded: floor(2 |q| 10^-e + 1) / 2.
    mpz_t power, numerator, denominator, rounded;
    mpz_inits(power, numerator, denominator, rounded, nullptr);
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
    mpz_abs(numerator, mpq_numref(q));
    mpz_set(denominator, mpq_denref(q));
    if (exponent < 0)
        mpz_mul(numerator, numerator, power);
    else
        mpz_mul(denominator, denominator, power);
    mpz_mul_2exp(numerator, numerator, 1);
    // With q = -1/8 and exponent -2 the quotient is (2 * 100 + 8) / (2 * 8) = 13, so 12.5 rounds
    // away from zero and the result is -13e-2. Working on |q| makes both signs round alike.
    mpz_add(numerator, numerator, denominator);
    mpz_mul_2exp(denominator, denominator, 1);
    mpz_fdiv_q(rounded, numerator, denominator);
    std::string text = mpz_sgn(rounded) != 0 && mpq_sgn(q) < 0 ? "-" : "";
    // mpz_get_str asks for two bytes beyond the digits, for a sign and the terminating null.
    std::vector<char> digits(mpz_sizeinbase(rounded, 10) + 2);
    text += mpz_get_str(digits.data(), 10, rounded);
    text += "e" + std::to_string(exponent);
    mpz_clears(power, numerator, denominator, rounded, nullptr);
    // Parse can still refuse: a rounded value ending in zeros raises the exponent, perhaps past
    // the limit.
    return Parse(text);
}

std::optional<MpRational> RationalOf(std::string_view text)
{
    const std::optional<ExactDecimal> decimal = ExactDecimal::Parse(text);
    if (!decimal)
        return std::nullopt;
    MpRational q;
    decimal->ToRational(q.get());
    return q;
}

}  // namespace zorvix
