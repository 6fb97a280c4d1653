// SPDX-License-Identifier: GPL-3.0-or-later
// Certified counts against a plain MPFR kernel of a few lines, run at two
// precisions: wherever the two agree, the certified count must be theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "deep/disc_kernel.h"
#include "tests/deep/plain_mpfr.h"

namespace zorvix {
namespace {

class AgainstPlainMpfr : public ::testing::TestWithParam<View> {};

TEST_P(AgainstPlainMpfr, EqualsItWhereTwoPrecisionsAgree)
{
    const View& v = GetParam();
    // The plain kernel adds the orbit's growth, and runs at that precision and twice it.
    const mpfr_prec_t p = PrecisionFor(v);
    const mpfr_prec_t plainBits = p + v.growthBits;
    constexpr int W = 6, H = 4;
    int compared = 0, distinct = 0;
    std::int32_t first = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const ExactOrbitInputs in = PixelInputs(v, x, y, W, H);
            const std::int32_t plain = PlainMpfrCount(in, plainBits);
            if (plain != PlainMpfrCount(in, 2 * plainBits))
                continue;
            const CertifiedCount certified = DiscCountEscalating(in, p, 64 * p);
            ASSERT_TRUE(certified.decided) << "pixel " << x << "," << y << " step " << certified.count;
            EXPECT_EQ(certified.count, plain) << "pixel " << x << "," << y;
            ++compared;
            distinct += first >= 0 && plain != first ? 1 : 0;
            first = plain;
        }
    EXPECT_GE(compared, W * H - 2) << "the plain kernel should agree with itself almost everywhere";
    RecordProperty("distinct", distinct);
}

INSTANTIATE_TEST_SUITE_P(Views, AgainstPlainMpfr, ::testing::ValuesIn(CheckedViews()), ViewName);

struct NearTie {
    const char* name;
    const char* cre;
    std::int32_t count;
};

void PrintTo(const NearTie& t, std::ostream* os)
{
    *os << t.name;
}

class NearTheCircle : public ::testing::TestWithParam<NearTie> {};

// c = 1 puts z_2 = 2 exactly on the circle. Starting at 64 bits, a c within
// 10^-30 of 1 rounds to 1, so only the disc around the rounded c keeps the
// kernel from deciding; it must go up in precision until it can tell.
TEST_P(NearTheCircle, EscalatesUntilTheDiscLiesOnOneSide)
{
    ExactOrbitInputs in;
    in.nmax = 100;
    mpq_set(in.cre.get(), Rational(GetParam().cre).get());
    const CertifiedCount result = DiscCountEscalating(in, 64, 4096);
    ASSERT_TRUE(result.decided);
    EXPECT_EQ(result.count, GetParam().count);
    EXPECT_GT(result.precision, 64);
}

INSTANTIATE_TEST_SUITE_P(Ties, NearTheCircle,
                         ::testing::Values(NearTie{"just_below_1", "0.999999999999999999999999999999", 3},
                                           NearTie{"just_above_1", "1.000000000000000000000000000001", 2}),
                         [](const ::testing::TestParamInfo<NearTie>& info) { return std::string(info.param.name); });

TEST(NearTheCircle, ExactlyOnItCountsAsEscaped)
{
    ExactOrbitInputs in;
    in.nmax = 100;
    mpq_set_si(in.cre.get(), 1, 1);
    const CertifiedCount result = DiscCount(in, 64);
    EXPECT_TRUE(result.decided);
    EXPECT_EQ(result.count, 2);  // z_2 = 2: |z|^2 = 4 is not below 4
}

// c = i and c = -1 have exact orbits that fall into cycles (i: -1 + i, -i,
// and so on; -1: 0, -1). On a repelling cycle no disc with any rounding in
// it could last 100000 steps; the exact repeat proves the count at once.
TEST(ExactOrbits, ThatRepeatNeverEscape)
{
    for (const auto& [re, im] : {std::pair{0, 1}, std::pair{-1, 0}}) {
        ExactOrbitInputs in;
        in.nmax = 100000;
        mpq_set_si(in.cre.get(), re, 1);
        mpq_set_si(in.cim.get(), im, 1);
        const CertifiedCount result = DiscCount(in, 64);
        EXPECT_TRUE(result.decided);
        EXPECT_EQ(result.count, 100000);
    }
}

}  // namespace
}  // namespace zorvix
