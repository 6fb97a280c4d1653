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
#include <emmintrin.h>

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

inline constexpr int MantissaBits = 52;
inline constexpr std::uint64_t SmallestNormal = std::uint64_t{1} << MantissaBits;
inline constexpr std::uint64_t Infinity = std::uint64_t{0x7ff} << MantissaBits;
// Half a table step, added so that m's nearest point is found by
// truncation: a carry out of the mantissa raises the exponent.
inline constexpr std::uint64_t HalfStep = std::uint64_t{1} << (MantissaBits - PointBits - 1);

// Whether x is one the table's steps take: positive, normal and finite.
[[gnu::always_inline]] inline bool Tabled(std::uint64_t bits) noexcept
{
    return bits - SmallestNormal < Infinity - SmallestNormal;
}

}  // namespace natural_log_detail

[[gnu::always_inline]] inline double NaturalLog(double x) noexcept
{
    using namespace natural_log_detail;
    const auto bits = std::bit_cast<std::uint64_t>(x);
    if (!Tabled(bits)) [[unlikely]]
        return std::log(x);
    const std::uint64_t rounded = bits + HalfStep;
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

// NaturalLog of two values at once, in SSE2's two lanes: each lane takes the
// same steps, in the same order, as NaturalLog does, so each result is the
// same bit for bit. Inline where many logarithms are independent: the
// chunks' pass of log |z| takes four fifths of its time with one at a time.
[[gnu::always_inline]] inline std::array<double, 2> NaturalLogOfPair(double x0, double x1) noexcept
{
    using namespace natural_log_detail;
    const auto bits0 = std::bit_cast<std::uint64_t>(x0), bits1 = std::bit_cast<std::uint64_t>(x1);
    if (!Tabled(bits0) || !Tabled(bits1)) [[unlikely]]
        return {NaturalLog(x0), NaturalLog(x1)};
    const __m128i bits = _mm_set_epi64x(static_cast<std::int64_t>(bits1), static_cast<std::int64_t>(bits0));
    const __m128i rounded = _mm_add_epi64(bits, _mm_set1_epi64x(static_cast<std::int64_t>(HalfStep)));
    const __m128i e = _mm_srli_epi64(rounded, MantissaBits);
    const __m128d m = _mm_castsi128_pd(_mm_add_epi64(_mm_sub_epi64(bits, _mm_slli_epi64(e, MantissaBits)),
                                                     _mm_set1_epi64x(std::int64_t{1023} << MantissaBits)));
    const __m128i points =
        _mm_and_si128(_mm_srli_epi64(rounded, MantissaBits - PointBits), _mm_set1_epi64x(Points - 1));
    const TablePoint& point0 = Table[static_cast<std::size_t>(_mm_cvtsi128_si64(points))];
    const TablePoint& point1 = Table[static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(points, points)))];
    const __m128d inverse = _mm_set_pd(point1.inverse, point0.inverse);
    const __m128d logOfPoint = _mm_set_pd(point1.logOfPoint, point0.logOfPoint);
    const __m128d r = _mm_sub_pd(_mm_mul_pd(m, inverse), _mm_set1_pd(1));
    const __m128d r2 = _mm_mul_pd(r, r);
    const __m128d tail =
        _mm_add_pd(_mm_mul_pd(r2, _mm_add_pd(_mm_set1_pd(-0.5), _mm_mul_pd(r, _mm_set1_pd(1.0 / 3)))),
                   _mm_mul_pd(_mm_mul_pd(r2, r2), _mm_add_pd(_mm_set1_pd(-0.25), _mm_mul_pd(r, _mm_set1_pd(0.2)))));
    // The exponents, at most 2047, as 32-bit integers side by side.
    const __m128i e32 = _mm_sub_epi32(_mm_shuffle_epi32(e, _MM_SHUFFLE(3, 1, 2, 0)), _mm_set1_epi32(1023));
    const __m128d exponent = _mm_cvtepi32_pd(e32);
    const __m128d sum =
        _mm_add_pd(_mm_add_pd(_mm_add_pd(logOfPoint, _mm_mul_pd(exponent, _mm_set1_pd(Log2Low))), r), tail);
    const __m128d result = _mm_add_pd(_mm_mul_pd(exponent, _mm_set1_pd(Log2High)), sum);
    std::array<double, 2> out;
    _mm_storeu_pd(out.data(), result);
    return out;
}

}  // namespace zorvix
