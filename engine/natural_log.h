// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The natural logarithm the colourings for prints take of every escaping
// orbit, twice a pixel. It is the same on every machine: its table is worked
// out by the compiler and its steps are plain double operations with no
// fused multiply-add, so the colours of a picture do not depend on which
// libm, or which of libm's code paths for the processor, the machine that
// drew a band has. Inline, it also costs no call.
//
// For x = 2^e m with m in [1 - 2^-9, 2 - 2^-9): log x = e log 2 - log(1/c)
// + log(1 + r), where c = 1 + j/256 is the point of the table nearest m and
// r = m/c - 1, so |r| <= 2^-9 and five terms of log(1 + r) leave an error
// below 2^-57. Near x = 1, c is 1 and r = m - 1 exactly. The error is below
// 2^-52 (1 + |log x|); 0 < x < 2^-1022, x <= 0, infinities and NaNs go to
// std::log.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zorvix {

namespace natural_log_detail {

// log y for y in [1/2, 1], in long double, by the series
// log y = 2 (u + u^3/3 + u^5/5 + ...) with u = (y - 1) / (y + 1), |u| <= 1/3.
constexpr long double LogNearOne(long double y)
{
    const long double u = (y - 1) / (y + 1);
    const long double u2 = u * u;
    long double power = u, sum = 0;
    for (int k = 1; k < 80; k += 2) {
        sum += power / k;
        power *= u2;
    }
    return 2 * sum;
}

inline constexpr int PointBits = 8;
inline constexpr int Points = 1 << PointBits;

struct TablePoint {
    double inverse;     // 1/c, as a double
    double logOfPoint;  // -log(inverse), rounded once
};

consteval std::array<TablePoint, Points> MakeTable()
{
    std::array<TablePoint, Points> table{};
    for (int j = 0; j < Points; ++j) {
        const double inverse = 1 / (1 + static_cast<double>(j) / Points);
        table[static_cast<std::size_t>(j)] = {inverse, static_cast<double>(-LogNearOne(inverse))};
    }
    return table;
}

inline constexpr std::array<TablePoint, Points> Table = MakeTable();

// log 2 in two parts: the first times any exponent of a double is exact.
inline constexpr double Log2High = 0x1.62e42fefa38p-1;
inline constexpr double Log2Low = static_cast<double>(-LogNearOne(0.5L) - Log2High);

}  // namespace natural_log_detail

[[gnu::always_inline]] inline double NaturalLog(double x) noexcept
{
    using namespace natural_log_detail;
    constexpr int MantissaBits = 52;
    constexpr std::uint64_t SmallestNormal = std::uint64_t{1} << MantissaBits;
    constexpr std::uint64_t Infinity = std::uint64_t{0x7ff} << MantissaBits;
    const auto bits = std::bit_cast<std::uint64_t>(x);
    if (bits - SmallestNormal >= Infinity - SmallestNormal) [[unlikely]]
        return std::log(x);
    // Half a table step added, so that m's nearest point is found by
    // truncation: a carry out of the mantissa raises the exponent.
    const std::uint64_t rounded = bits + (std::uint64_t{1} << (MantissaBits - PointBits - 1));
    const std::uint64_t e = rounded >> MantissaBits;
    const double m = std::bit_cast<double>(bits - (e << MantissaBits) + (std::uint64_t{1023} << MantissaBits));
    const TablePoint& point = Table[(rounded >> (MantissaBits - PointBits)) & (Points - 1)];
    const double r = m * point.inverse - 1;
    // log(1 + r) - r = r^2 (-1/2 + r/3) + r^4 (-1/4 + r/5), each half at once.
    const double r2 = r * r;
    const double tail = r2 * (-0.5 + r * (1.0 / 3)) + r2 * r2 * (-0.25 + r * 0.2);
    const auto exponent = static_cast<double>(static_cast<std::int32_t>(e) - 1023);
    return exponent * Log2High + (point.logOfPoint + exponent * Log2Low + r + tail);
}

}  // namespace zorvix
