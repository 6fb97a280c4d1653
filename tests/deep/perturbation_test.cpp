// SPDX-License-Identifier: GPL-3.0-or-later
// Counts followed from a reference orbit against the plain MPFR kernel at two
// precisions: wherever the two agree, a decided count must be theirs, and on
// these views every count must be decided.
#include <gtest/gtest.h>

#include "deep/perturbation.h"
#include "tests/deep/plain_mpfr.h"

namespace zorvix {
namespace {

std::vector<View> PolynomialViews()
{
    std::vector<View> views;
    for (const View& v : CheckedViews())
        if (FormulaOf(v.kind).mapClass == MapClass::Polynomial)
            views.push_back(v);
    // The reference at the centre of this view leaves after a few steps, and
    // the pixels inside the set go on by starting it again and again.
    views.push_back(View{"z2_reference_leaves", 2, "0.3", "0", "0.1", 2000});
    return views;
}

class FromAReference : public ::testing::TestWithParam<View> {};

TEST_P(FromAReference, EqualsThePlainKernelWhereTwoPrecisionsAgree)
{
    const View& v = GetParam();
    const mpfr_prec_t p = PrecisionFor(v);
    const mpfr_prec_t plainBits = p + v.growthBits;
    MpRational z0re = Rational(v.z0re), z0im = Rational(v.z0im);
    const ReferenceOrbit reference(v.kind, z0re.get(), z0im.get(), Rational(v.re).get(), Rational(v.im).get(), v.nmax,
                                   p, 64 * p);
    constexpr int W = 6, H = 4;
    MpReal halfWidth(64);
    mpfr_set_q(halfWidth.get(), Rational(v.halfWidth).get(), MPFR_RNDU);
    const SkipTable skips(reference, 2.001L * mpfr_get_ld(halfWidth.get(), MPFR_RNDU));
    int compared = 0, rebases = 0, skipped = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const ExactOrbitInputs in = PixelInputs(v, x, y, W, H);
            long double dcError = 0;
            const Complex80 dc = OffsetFromReference(reference, in.cre.get(), in.cim.get(), dcError);
            const PerturbedCount followed = PerturbedEscapeCount(reference, dc, dcError, v.nmax);
            ASSERT_TRUE(followed.decided) << "pixel " << x << "," << y << " step " << followed.count;
            rebases += followed.rebases;
            // The same pixel through the skip table: the same count, decided.
            const PerturbedCount fast = PerturbedEscapeCount(reference, dc, dcError, v.nmax, &skips);
            ASSERT_TRUE(fast.decided) << "pixel " << x << "," << y << " step " << fast.count;
            EXPECT_EQ(fast.count, followed.count) << "pixel " << x << "," << y;
            skipped += fast.skipped;
            const std::int32_t plain = PlainMpfrCount(in, plainBits);
            if (plain != PlainMpfrCount(in, 2 * plainBits))
                continue;
            EXPECT_EQ(followed.count, plain) << "pixel " << x << "," << y;
            ++compared;
        }
    EXPECT_GE(compared, W * H - 2);
    if (std::string(v.name) == "z2_reference_leaves") {
        EXPECT_GT(rebases, 0);
    }
    if (ExactDecimal::Parse(v.halfWidth)->LeadingExponent() <= -100) {
        EXPECT_GT(skipped, 0) << "deep views take blocks";
    }
    RecordProperty("rebases", rebases);
}

INSTANTIATE_TEST_SUITE_P(Views, FromAReference, ::testing::ValuesIn(PolynomialViews()), ViewName);

}  // namespace
}  // namespace zorvix
