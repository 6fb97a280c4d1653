// SPDX-License-Identifier: GPL-3.0-or-later
// The distance estimate's own exponential against long double's, over the
// range where it works itself and at the edges where it hands over.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/natural_exp.h"

namespace zorvix {
namespace {

// The documented bound, 2^-52 relatively, against e^x in long double.
void ExpectClose(double x)
{
    const long double exact = std::exp(static_cast<long double>(x));
    const long double error = std::fabs(static_cast<long double>(NaturalExp(x)) - exact);
    EXPECT_LE(error, 0x1p-52L * exact) << "x = " << std::hexfloat << x;
}

TEST(NaturalExp, StaysWithinItsBoundOverItsRange)
{
    std::mt19937_64 draws(25);
    // The whole range evenly, what log|z| - log|dz/dc| is near the set and
    // away from it, and values too small to move e^x from 1.
    struct Range {
        double low, high;
    };
    for (const Range& range : {Range{-708, 709}, Range{-40, 5}, Range{-1e-6, 1e-6}, Range{-1e-300, 1e-300}}) {
        std::uniform_real_distribution<double> x(range.low, range.high);
        for (int i = 0; i < 200000; ++i)
            ExpectClose(x(draws));
    }
}

// Each point of the table, where k mod 256 changes, and the values halfway
// between, where the rounding of k changes, with their neighbours.
TEST(NaturalExp, StaysWithinItsBoundWhereItsTableChanges)
{
    const long double step = natural_exp_detail::Log2 / natural_exp_detail::Points;
    for (const int high : {-1021, -3, -1, 0, 1, 7, 1021})
        for (int j = 0; j < natural_exp_detail::Points; ++j)
            for (const long double half : {0.0L, 0.5L}) {
                const auto x = static_cast<double>((256.0L * high + j + half) * step);
                ExpectClose(x);
                ExpectClose(std::nextafter(x, -HUGE_VAL));
                ExpectClose(std::nextafter(x, HUGE_VAL));
            }
}

TEST(NaturalExp, ExactAtZeroAndLongDoublesBeyondItsRange)
{
    EXPECT_EQ(NaturalExp(0.0), 1.0);
    EXPECT_EQ(NaturalExp(-0.0), 1.0);
    // Beyond it, the 80-bit std::exp rounded to double: overflow,
    // subnormals, zero and NaN as the 80-bit function has them.
    for (const double x : {709.0, 709.7, 709.8, 710.0, 1e300, -708.0, -708.5, -720.0, -745.0, -746.0, -1e300,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(NaturalExp(x), static_cast<double>(std::exp(static_cast<long double>(x)))) << x;
    EXPECT_TRUE(std::isnan(NaturalExp(std::numeric_limits<double>::quiet_NaN())));
    // Just inside the range the result is still normal, and still close.
    for (const double x : {std::nextafter(709.0, 0.0), std::nextafter(-708.0, 0.0)}) {
        EXPECT_TRUE(std::isnormal(NaturalExp(x))) << x;
        ExpectClose(x);
    }
}

}  // namespace
}  // namespace zorvix
