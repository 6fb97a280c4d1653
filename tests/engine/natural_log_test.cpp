// SPDX-License-Identifier: GPL-3.0-or-later
// The colourings' own logarithm against long double's, over the ranges its
// callers meet and the points where its table and exponent change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/natural_log.h"

namespace zorvix {
namespace {

// The documented bound, 2^-52 (1 + |log x|), against log x in long double.
void ExpectClose(double x)
{
    const long double exact = std::log(static_cast<long double>(x));
    const long double error = std::fabs(static_cast<long double>(NaturalLog(x)) - exact);
    EXPECT_LE(error, 0x1p-52L * (1 + std::fabs(exact))) << "x = " << std::hexfloat << x;
}

TEST(NaturalLog, StaysWithinItsBoundOverEachRange)
{
    struct Range {
        double low, high;
    };
    // Log-uniform draws: the whole double range, what |z|^2 and log|z| are
    // at an escape and after it, and either side of 1.
    const std::vector<Range> ranges = {{DBL_MIN, DBL_MAX}, {4, 1e12}, {0.5, 40}, {0.999, 1.001}, {1e300, DBL_MAX}};
    std::mt19937_64 draws(25);
    for (const Range& range : ranges) {
        std::uniform_real_distribution<double> exponent(std::log(range.low), std::log(range.high));
        for (int i = 0; i < 100000; ++i)
            ExpectClose(std::clamp(std::exp(exponent(draws)), range.low, range.high));
    }
}

TEST(NaturalLog, StaysWithinItsBoundWhereTheTableAndExponentChange)
{
    for (int j = 0; j <= 512; ++j) {
        // Each table point and each half-way point between two, and their neighbours.
        const double x = 1 + j / 512.0;
        for (const double near : {std::nextafter(x, 0.0), x, std::nextafter(x, 2.0)})
            for (const int e : {-1022, -1, 0, 1, 20, 1022})
                ExpectClose(std::ldexp(near, e));
    }
    for (int e = -1022; e <= 1023; ++e)
        ExpectClose(std::ldexp(1.0, e));
    ExpectClose(DBL_MIN);
    ExpectClose(DBL_MAX);
}

TEST(NaturalLog, IsCorrectlyRoundedBesideOne)
{
    EXPECT_EQ(NaturalLog(1.0), 0.0);
    // log(1 + 2^-52) = 2^-52 - 2^-105, a double; log(1 - 2^-53) rounds to -2^-53.
    EXPECT_EQ(NaturalLog(1 + 0x1p-52), std::nextafter(0x1p-52, 0.0));
    EXPECT_EQ(NaturalLog(1 - 0x1p-53), -0x1p-53);
}

TEST(NaturalLog, LeavesWhatIsNotAPositiveNormalNumberToTheLibrary)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double subnormal = DBL_MIN / 8;
    EXPECT_EQ(NaturalLog(0.0), -infinity);
    EXPECT_EQ(NaturalLog(-0.0), -infinity);
    EXPECT_EQ(NaturalLog(infinity), infinity);
    EXPECT_TRUE(std::isnan(NaturalLog(-1.0)));
    EXPECT_TRUE(std::isnan(NaturalLog(-infinity)));
    EXPECT_TRUE(std::isnan(NaturalLog(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(NaturalLog(subnormal), std::log(subnormal));
}

// Each lane of the pair takes NaturalLog's steps: the same bits, for values
// the table takes and for those it leaves to the library, in either lane.
TEST(NaturalLog, OfAPairIsEachOneBitForBit)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> values = {1.0,         2.0,         0.5,         1 - 0x1p-53,
                                  1 + 0x1p-52, 2 - 0x1p-9,  2 - 0x1p-10, DBL_MIN,
                                  DBL_MAX,     DBL_MIN / 8, 0.0,         -0.0,
                                  -1.0,        infinity,    -infinity,   std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 bits(3);
    std::uniform_real_distribution<double> escaped(0.5, 2e6);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(std::bit_cast<double>(bits()));
        values.push_back(escaped(bits));
    }
    const auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x0 = values[i], x1 = values[(i * 7919 + 1) % values.size()];
        const std::array<double, 2> pair = NaturalLogOfPair(x0, x1);
        ASSERT_TRUE(same(pair[0], NaturalLog(x0))) << std::hexfloat << x0 << " beside " << x1;
        ASSERT_TRUE(same(pair[1], NaturalLog(x1))) << std::hexfloat << x1 << " beside " << x0;
    }
}

}  // namespace
}  // namespace zorvix
