// SPDX-License-Identifier: GPL-3.0-or-later
// Certified counts against a plain MPFR kernel of a few lines, run at two
// precisions: wherever the two agree, the certified count must be theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "deep/disc_kernel.h"
#include "deep/exact_decimal.h"
#include "engine/formula_table.h"

namespace zorvix {
namespace {

// z := f(z) + c in MPFR at one precision, rounding to nearest, no bounds.
std::int32_t PlainMpfrCount(const ExactOrbitInputs& in, mpfr_prec_t p)
{
    MpReal x(p), y(p), cx(p), cy(p), a(p), b(p), t(p), u(p), m(p);
    mpfr_set_q(x.get(), in.z0re.get(), MPFR_RNDN);
    mpfr_set_q(y.get(), in.z0im.get(), MPFR_RNDN);
    mpfr_set_q(cx.get(), in.cre.get(), MPFR_RNDN);
    mpfr_set_q(cy.get(), in.cim.get(), MPFR_RNDN);
    const FormulaRow& row = FormulaOf(in.kind);
    const int power = row.mapClass == MapClass::Polynomial ? (row.kind == 7 ? 2 : row.degree) : (row.kind == 9 ? 3 : 2);
    for (std::int32_t n = 0; n < in.nmax; ++n) {
        mpfr_hypot(m.get(), x.get(), y.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(m.get(), 2) >= 0)
            return n;
        // (a, b) = z^power
        mpfr_set(a.get(), x.get(), MPFR_RNDN);
        mpfr_set(b.get(), y.get(), MPFR_RNDN);
        for (int k = 1; k < power; ++k) {
            mpfr_mul(t.get(), a.get(), x.get(), MPFR_RNDN);
            mpfr_mul(u.get(), b.get(), y.get(), MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul(u.get(), a.get(), y.get(), MPFR_RNDN);
            mpfr_fma(b.get(), b.get(), x.get(), u.get(), MPFR_RNDN);
            mpfr_set(a.get(), t.get(), MPFR_RNDN);
        }
        if (row.kind == 7) {  // z^2 - z^3 = z^2 (1 - z)
            mpfr_ui_sub(t.get(), 1, x.get(), MPFR_RNDN);
            mpfr_neg(u.get(), y.get(), MPFR_RNDN);
            mpfr_mul(m.get(), a.get(), t.get(), MPFR_RNDN);
            mpfr_fms(m.get(), b.get(), u.get(), m.get(), MPFR_RNDN);
            mpfr_neg(m.get(), m.get(), MPFR_RNDN);
            mpfr_mul(b.get(), b.get(), t.get(), MPFR_RNDN);
            mpfr_fma(b.get(), a.get(), u.get(), b.get(), MPFR_RNDN);
            mpfr_set(a.get(), m.get(), MPFR_RNDN);
        } else if (row.mapClass == MapClass::NotHolomorphic) {
            mpfr_hypot(m.get(), x.get(), y.get(), MPFR_RNDN);
            mpfr_pow_ui(m.get(), m.get(), 3, MPFR_RNDN);
            mpfr_sub(a.get(), a.get(), m.get(), MPFR_RNDN);
        } else if (row.mapClass == MapClass::Transcendental) {
            mpfr_sin(t.get(), x.get(), MPFR_RNDN);
            mpfr_cosh(u.get(), y.get(), MPFR_RNDN);
            mpfr_mul(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_sub(a.get(), a.get(), t.get(), MPFR_RNDN);
            mpfr_cos(t.get(), x.get(), MPFR_RNDN);
            mpfr_sinh(u.get(), y.get(), MPFR_RNDN);
            mpfr_mul(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_sub(b.get(), b.get(), t.get(), MPFR_RNDN);
        }
        mpfr_add(x.get(), a.get(), cx.get(), MPFR_RNDN);
        mpfr_add(y.get(), b.get(), cy.get(), MPFR_RNDN);
    }
    return in.nmax;
}

struct View {
    const char* name;
    std::uint8_t kind;
    const char* re;
    const char* im;
    const char* halfWidth;
    std::int32_t nmax;
    const char* z0re = "0";
    const char* z0im = "0";
    // Bits the orbit's growth costs: what the plain kernel needs beyond the view's depth.
    mpfr_prec_t growthBits = 64;
};

void PrintTo(const View& v, std::ostream* os)
{
    *os << v.name;
}

MpRational Rational(const char* text)
{
    MpRational q;
    ExactDecimal::Parse(text).value().ToRational(q.get());
    return q;
}

// Pixel (x, y) of a W x H picture: re = RE + HW (2x - W) / W, im = IM + HH (H - 2y) / H, with HH = HW H / W.
void PixelPoint(const View& v, int x, int y, int w, int h, ExactOrbitInputs& in)
{
    const MpRational hw = Rational(v.halfWidth);
    MpRational step;
    mpq_set_si(step.get(), 2 * x - w, static_cast<unsigned long>(w));
    mpq_mul(step.get(), step.get(), hw.get());
    mpq_add(in.cre.get(), Rational(v.re).get(), step.get());
    mpq_set_si(step.get(), h - 2 * y, static_cast<unsigned long>(w));
    mpq_mul(step.get(), step.get(), hw.get());
    mpq_add(in.cim.get(), Rational(v.im).get(), step.get());
}

class AgainstPlainMpfr : public ::testing::TestWithParam<View> {};

TEST_P(AgainstPlainMpfr, EqualsItWhereTwoPrecisionsAgree)
{
    const View& v = GetParam();
    // Bits to tell the pixels apart, with a margin; the plain kernel adds the
    // orbit's growth, and runs at that precision and twice it.
    const auto depthBits = static_cast<mpfr_prec_t>(
        std::ceil(-static_cast<double>(ExactDecimal::Parse(v.halfWidth)->LeadingExponent()) * std::log2(10.0)));
    const mpfr_prec_t p = std::max<mpfr_prec_t>(64, depthBits + 64);
    const mpfr_prec_t plainBits = p + v.growthBits;
    constexpr int W = 6, H = 4;
    int compared = 0, distinct = 0;
    std::int32_t first = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            ExactOrbitInputs in;
            in.kind = v.kind;
            in.nmax = v.nmax;
            mpq_set(in.z0re.get(), Rational(v.z0re).get());
            mpq_set(in.z0im.get(), Rational(v.z0im).get());
            PixelPoint(v, x, y, W, H, in);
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

INSTANTIATE_TEST_SUITE_P(Views, AgainstPlainMpfr,
                         ::testing::Values(
                             // Near the Misiurewicz point c = i every depth shows count bands.
                             View{"z2_i_1e20", 2, "0.000000000000000000003", "1", "1e-20", 2000},
                             View{"z2_i_1e100", 2, "3e-101", "1", "1e-100", 3000},
                             View{"z2_i_1e300", 2, "3e-301", "1.0000000000000000000000000000000000001", "1e-300", 4000},
                             View{"z2_i_1e1000", 2, "3e-1001", "1", "1e-1000", 4000},
                             View{"z2_real_axis", 2, "-1.40115518909205", "0", "1e-20", 5000},
                             View{"z2_z0", 2, "-0.789", "-0.1393", "1e-20", 5000, "0.1", "0.05"},
                             View{"z3", 3, "-0.609", "-0.4993", "1e-25", 3000},
                             View{"z4", 4, "-1.119", "-0.0293", "1e-25", 3000},
                             View{"z5", 5, "-0.809", "0.7007", "1e-25", 3000},
                             View{"z6", 6, "-0.349", "-0.7793", "1e-25", 3000},
                             View{"z2_minus_z3", 7, "-0.829", "0.0807", "1e-25", 3000},
                             View{"z2_minus_abs3", 8, "-0.629", "-0.0093", "1e-25", 3000},
                             View{"z3_minus_abs3", 9, "-0.489", "0.9207", "1e-25", 3000, "0", "0", 1024},
                             View{"z2_minus_sin", 10, "-0.539", "-0.0493", "1e-25", 3000}),
                         [](const ::testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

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

}  // namespace
}  // namespace zorvix
