// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exponential the distance estimate takes of every escaping orbit, the
// same on every machine, as NaturalLog is: its table is worked out by the
// compiler and its steps are plain double operations with no fused
// multiply-add, where libm's exp takes an FMA or an SSE2 code path by
// processor, so that two nodes drawing bands of one picture could shade a
// pixel differently.
//
// For x = k log 2 / 256 + r with k the nearest integer and |r| <= log 2 / 512:
// e^x = 2^(k div 256) 2^((k mod 256) / 256) e^r, the middle factor from the
// table in two parts and e^r - 1 from five terms of its series, which leave
// out less than 2^-66. The result is within 2^-52 of e^x, relatively, and
// exactly 1 at 0. Beyond -708 < x < 709, where e^x is not a normal double,
// and for NaN, it is the 80-bit std::exp rounded to double: a distance
// estimate there is below 2^-1021 or above 2^1022 times log|z|, which no
// shade tells apart.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/natural_log.h"

namespace zorvix {

namespace natural_exp_detail {

inline constexpr int PointBits = 8;
inline constexpr int Points = 1 << PointBits;

// log 2, in long double, from the logarithm's own series.
inline constexpr long double Log2 = -natural_log_detail::LogNearOne(0.5L);

// e^r for |r| <= log 2, by its series in long double.
constexpr long double ExpSeries(long double r)
{
    long double term = 1, sum = 1;
    for (int k = 1; k < 40; ++k) {
        term = term * r / k;
        sum += term;
    }
    return sum;
}

// 2^(j / 256) in two parts: the double nearest it, and what is left.
struct TablePoint {
    double high;
    double low;
};

consteval std::array<TablePoint, Points> MakeTable()
{
    std::array<TablePoint, Points> table{};
    for (int j = 0; j < Points; ++j) {
        const long double exact = ExpSeries(j * Log2 / Points);
        const auto high = static_cast<double>(exact);
        table[static_cast<std::size_t>(j)] = {high, static_cast<double>(exact - high)};
    }
    return table;
}

inline constexpr std::array<TablePoint, Points> Table = MakeTable();

inline constexpr double PointsPerLog2 = static_cast<double>(Points / Log2);
// log 2 / 256 in two parts: the first has 32 bits, so that it times any k
// met here (|k| < 2^18) is exact.
inline constexpr double StepHigh = 0x1.62e42fefp-9;
inline constexpr double StepLow = static_cast<double>(Log2 / Points - StepHigh);

[[gnu::noinline]] inline double FarExp(double x) noexcept
{
    return static_cast<double>(std::exp(static_cast<long double>(x)));
}

}  // namespace natural_exp_detail

[[gnu::always_inline]] inline double NaturalExp(double x) noexcept
{
    using namespace natural_exp_detail;
    if (!(x > -708.0 && x < 709.0)) [[unlikely]]
        return FarExp(x);
    // The nearest integer to x 256 / log 2, ties to even: adding 1.5 2^52
    // leaves no bits below the unit.
    constexpr double Shift = 0x1.8p52;
    const double kd = (x * PointsPerLog2 + Shift) - Shift;
    const auto k = static_cast<std::int64_t>(kd);
    const double r = (x - kd * StepHigh) - kd * StepLow;
    // e^r - 1, and 2^(j / 256) e^r with one rounding of any size.
    const double series = r + r * r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120))));
    const TablePoint& point = Table[static_cast<std::size_t>(k & (Points - 1))];
    // 2^(k div 256) is a normal double for every x here: k div 256 lies in
    // [-1022, 1022].
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>((k >> PointBits) + 1023) << 52);
    return (point.high + (point.low + point.high * series)) * scale;
}

}  // namespace zorvix
