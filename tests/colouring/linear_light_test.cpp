// SPDX-License-Identifier: GPL-3.0-or-later
// sRGB's transfer function against its formulas worked out in 80 bits, and
// against MPFR where a byte changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mpfr.h>
#include <random>
#include <vector>

#include "colouring/linear_light.h"

namespace zorvix {
namespace {

// Checks the conversion between sRGB bytes and linear light in both directions. Decoding is
// compared with 256-bit MPFR results for all 256 bytes. Encoding has two references: one in long
// double for a large set of values, and one in MPFR for the doubles around each point where the
// byte changes. The long double one clamps its input to 0 ... 1; the MPFR one does not, so it is
// only given values inside that range. NaN is tested apart, since rounding it to an integer has no
// defined result.
std::int64_t NearestByte(double linear)
{
    const long double l = std::clamp(static_cast<long double>(linear), 0.0L, 1.0L);
    const long double e = l <= 0.0031308L ? 12.92L * l : 1.055L * std::pow(l, 1 / 2.4L) - 0.055L;
    return std::llrint(255 * e);
}

// The byte nearest 255 e(l) of the exact encoding, by MPFR.
std::int64_t ExactByte(double linear)
{
    mpfr_t l, e, constant;
    // The argument list ends at a null mpfr_ptr, so the last argument is required here and in
    // mpfr_clears.
    mpfr_inits2(200, l, e, constant, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(l, linear, MPFR_RNDN);
    // The constants are read from decimal text, as a double literal would already carry a rounding
    // error of its own.
    mpfr_set_str(constant, "0.0031308", 10, MPFR_RNDN);
    if (mpfr_cmp(l, constant) <= 0) {
        mpfr_set_str(constant, "12.92", 10, MPFR_RNDN);
        mpfr_mul(e, l, constant, MPFR_RNDN);
    } else {
        mpfr_set_ui(constant, 5, MPFR_RNDN);
        mpfr_div_ui(constant, constant, 12, MPFR_RNDN);  // 1 / 2.4
        mpfr_pow(e, l, constant, MPFR_RNDN);
        mpfr_set_str(constant, "1.055", 10, MPFR_RNDN);
        mpfr_mul(e, e, constant, MPFR_RNDN);
        mpfr_set_str(constant, "0.055", 10, MPFR_RNDN);
        mpfr_sub(e, e, constant, MPFR_RNDN);
    }
    mpfr_mul_ui(e, e, 255, MPFR_RNDN);
    mpfr_rint(e, e, MPFR_RNDN);
    const long byte = mpfr_get_si(e, MPFR_RNDN);
    mpfr_clears(l, e, constant, static_cast<mpfr_ptr>(nullptr));
    return byte;
}

TEST(LinearLight, EveryByteThereAndBack)
{
    const LinearLight light;
    for (std::int64_t b = 0; b < 256; ++b)
        EXPECT_EQ(light.Encoded(light.Of(static_cast<Colour>(b << 8), 8)), b) << b;
    // Byte 255 must decode to exactly 1.0. The second argument is the shift of the wanted byte, so
    // shift 0 finds a 0 in the same colour.
    EXPECT_EQ(light.Of(0x00FF0000, 16), 1.0);
    EXPECT_EQ(light.Of(0x00FF0000, 0), 0.0);
}

// Each byte's linear value is the decoding of byte / 255, worked out by MPFR
// from the decimal constants and rounded to nearest.
TEST(LinearLight, EveryByteDecodedToTheNearestDouble)
{
    const LinearLight light;
    mpfr_t e, constant, l;
    mpfr_inits2(256, e, constant, l, static_cast<mpfr_ptr>(nullptr));
    for (unsigned long b = 0; b < 256; ++b) {
        mpfr_set_ui(e, b, MPFR_RNDN);
        mpfr_div_ui(e, e, 255, MPFR_RNDN);
        // 10 / 255 = 0.0392 takes the linear branch and 11 / 255 = 0.0431 the power, so the
        // rounding of this double can't change a branch.
        if (mpfr_cmp_d(e, 0.04045) <= 0) {  // 0.04045 is no byte / 255
            mpfr_set_str(constant, "12.92", 10, MPFR_RNDN);
            mpfr_div(l, e, constant, MPFR_RNDN);
        } else {
            mpfr_set_str(constant, "0.055", 10, MPFR_RNDN);
            mpfr_add(l, e, constant, MPFR_RNDN);
            mpfr_set_str(constant, "1.055", 10, MPFR_RNDN);
            mpfr_div(l, l, constant, MPFR_RNDN);
            mpfr_set_str(constant, "2.4", 10, MPFR_RNDN);
            mpfr_pow(l, l, constant, MPFR_RNDN);
        }
        EXPECT_EQ(light.Of(static_cast<Colour>(b << 8), 8), mpfr_get_d(l, MPFR_RNDN)) << "byte " << b;
    }
    mpfr_clears(e, constant, l, static_cast<mpfr_ptr>(nullptr));
}

// Next to the start of every byte, anywhere in 0 ... 1, and outside it.
TEST(LinearLight, TheNearestByteOfAnyValue)
{
    const LinearLight light;
    std::vector<double> values = {0.0,
                                  -0.0,
                                  -1.0,
                                  1.0,
                                  2.0,
                                  1e-300,
                                  std::nextafter(1.0, 0.0),
                                  0.0031308,
                                  std::numeric_limits<double>::denorm_min()};
    for (int k = 0; k < 255; ++k) {
        // Bytes k and k + 1 meet where the encoded value is (k + 0.5) / 255, and the inverse
        // formula turns that into linear light. For k = 0 it is 0.00196 / 12.92, about 0.000152.
        const long double e = (k + 0.5L) / 255;
        const auto start =
            static_cast<double>(e <= 12.92L * 0.0031308L ? e / 12.92L : std::pow((e + 0.055L) / 1.055L, 2.4L));
        double above = start, below = start;
        // The first step tests start itself, the next two the doubles one and two ulps away,
        // because rounding to double may have put start on either side of the change.
        for (int step = 0; step < 3; ++step) {
            values.push_back(above);
            values.push_back(below);
            // Where the bytes change, the exact encoding's byte too.
            EXPECT_EQ(light.Encoded(above), ExactByte(above)) << "linear " << above;
            EXPECT_EQ(light.Encoded(below), ExactByte(below)) << "linear " << below;
            above = std::nextafter(above, 2.0);
            below = std::nextafter(below, -1.0);
        }
    }
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 200000; ++i)
        values.push_back(unit(random));
    for (const double v : values)
        ASSERT_EQ(light.Encoded(v), NearestByte(v)) << "linear " << v;
    EXPECT_EQ(light.Encoded(std::nan("")), 0);
}

}  // namespace
}  // namespace zorvix
