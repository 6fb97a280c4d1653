// SPDX-License-Identifier: GPL-3.0-or-later
// The skip table's blocks against the true differences: a pixel's orbit and
// the reference's, each in MPFR at four times the view's precision, give
// d_m and d_{m+l}; every block the pixel may take must hold them within its
// bound, and every step it passes over must be inside |z| < 2.
#include <gtest/gtest.h>

#include "deep/perturbation.h"
#include "deep/skip_table.h"
#include "tests/deep/plain_mpfr.h"

namespace zorvix {
namespace {

// Recomputes the reference's orbit and four pixels' orbits at high precision, then tries each
// table block on them. Orbit returns lists in which index n is step n, so equal indices give the
// true difference between pixel and reference. AddProduct builds a block's linear prediction from
// that difference and the offset in c, and Distance measures how far the prediction misses.
// SkippedViews keeps to plain powers, since Orbit iterates nothing but z^degree + c.
struct Point {
    MpReal re, im;
    explicit Point(mpfr_prec_t p) : re(p), im(p) {}
};

// z_0 ... z_steps of z -> z^degree + c (z^2 ... z^6), or fewer if the orbit leaves |z| < 2.
std::vector<Point> Orbit(int degree, mpq_srcptr z0re, mpq_srcptr z0im, mpq_srcptr cre, mpq_srcptr cim, int steps,
                         mpfr_prec_t p)
{
    std::vector<Point> orbit;
    Point z(p), power(p);
    MpReal t(p), u(p), m(p);
    mpfr_set_q(z.re.get(), z0re, MPFR_RNDN);
    mpfr_set_q(z.im.get(), z0im, MPFR_RNDN);
    for (int n = 0; n <= steps; ++n) {
        // Stored before the escape test, so the list ends with the first point at or beyond 2: an
        // orbit leaving at step 5 gives six entries, z_0 to z_5. A full run holds steps + 1.
        orbit.push_back(z);
        mpfr_hypot(m.get(), z.re.get(), z.im.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(m.get(), 2) >= 0)
            break;
        power = z;
        for (int k = 1; k < degree; ++k) {
            mpfr_mul(t.get(), power.re.get(), z.re.get(), MPFR_RNDN);
            mpfr_mul(u.get(), power.im.get(), z.im.get(), MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul(u.get(), power.re.get(), z.im.get(), MPFR_RNDN);
            mpfr_fma(power.im.get(), power.im.get(), z.re.get(), u.get(), MPFR_RNDN);
            // The real part waits in t until here because the imaginary part just computed still
            // needed the old one.
            mpfr_set(power.re.get(), t.get(), MPFR_RNDN);
        }
        mpfr_add_q(z.re.get(), power.re.get(), cre, MPFR_RNDN);
        mpfr_add_q(z.im.get(), power.im.get(), cim, MPFR_RNDN);
    }
    return orbit;
}

// out = a * v, v a long double (exact in 64 bits).
void MultiplyLd(MpReal& out, const MpReal& a, long double v)
{
    MpReal exact(64);
    mpfr_set_ld(exact.get(), v, MPFR_RNDN);
    mpfr_mul(out.get(), a.get(), exact.get(), MPFR_RNDN);
}

// out += k x.
void AddProduct(Point& out, const Point& x, Complex80 k)
{
    // Expands the complex product: the real part gains x.re k.re - x.im k.im, the imaginary part
    // x.im k.re + x.re k.im. The temporary has out's precision, so the products keep as many bits
    // as the sum.
    MpReal t(out.re.Precision());
    MultiplyLd(t, x.re, k.real());
    mpfr_add(out.re.get(), out.re.get(), t.get(), MPFR_RNDN);
    MultiplyLd(t, x.im, k.imag());
    mpfr_sub(out.re.get(), out.re.get(), t.get(), MPFR_RNDN);
    MultiplyLd(t, x.im, k.real());
    mpfr_add(out.im.get(), out.im.get(), t.get(), MPFR_RNDN);
    MultiplyLd(t, x.re, k.imag());
    mpfr_add(out.im.get(), out.im.get(), t.get(), MPFR_RNDN);
}

// |a - b| in MPFR.
void Distance(const Point& a, const Point& b, MpReal& out)
{
    MpReal x(out.Precision()), y(out.Precision());
    mpfr_sub(x.get(), a.re.get(), b.re.get(), MPFR_RNDN);
    mpfr_sub(y.get(), a.im.get(), b.im.get(), MPFR_RNDN);
    mpfr_hypot(out.get(), x.get(), y.get(), MPFR_RNDU);
}

class SkipBlocks : public ::testing::TestWithParam<View> {};

TEST_P(SkipBlocks, HoldTheTrueDifferencesWithinTheirBounds)
{
    const View& v = GetParam();
    const mpfr_prec_t p = PrecisionFor(v), P = 4 * p;
    const MpRational z0re = Rational(v.z0re), z0im = Rational(v.z0im);
    const ReferenceOrbit reference(v.kind, z0re.get(), z0im.get(), Rational(v.re).get(), Rational(v.im).get(), v.nmax,
                                   p, 64 * p);
    MpReal halfWidth(64);
    mpfr_set_q(halfWidth.get(), Rational(v.halfWidth).get(), MPFR_RNDU);
    // The table is built for offsets up to this bound, so it must cover every pixel tested. The
    // farthest, pixel (0, 0) of the 4 by 3 picture, lies 1 half width across and 0.75 up from the
    // view's centre, which is 1.25 half widths away.
    const long double offsetBound = 2.001L * mpfr_get_ld(halfWidth.get(), MPFR_RNDU);
    const SkipTable table(reference, offsetBound);
    const int degree = FormulaOf(v.kind).degree;
    // Uses the c that the reference reports, not the view's text, and dc below is taken from the
    // same point. Mixing the two would add an offset that the blocks know nothing about.
    const std::vector<Point> ref =
        Orbit(degree, z0re.get(), z0im.get(), reference.ReferenceRe(), reference.ReferenceIm(), 4096, P);
    int checked = 0, deepest = 0;
    constexpr int W = 4, H = 3;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
        const ExactOrbitInputs in = PixelInputs(v, x, y, W, H);
        const std::vector<Point> z = Orbit(degree, z0re.get(), z0im.get(), in.cre.get(), in.cim.get(), 4096, P);
        MpRational dcRe, dcIm;
        // Subtracted as rationals and rounded only afterwards. In a view 1e-1000 wide the two
        // values share about a thousand digits, and subtracting rounded ones would cancel them.
        mpq_sub(dcRe.get(), in.cre.get(), reference.ReferenceRe());
        mpq_sub(dcIm.get(), in.cim.get(), reference.ReferenceIm());
        Point dc(P), zero(P);
        mpfr_set_q(dc.re.get(), dcRe.get(), MPFR_RNDN);
        mpfr_set_q(dc.im.get(), dcIm.get(), MPFR_RNDN);
        mpfr_set_zero(zero.re.get(), 1);
        mpfr_set_zero(zero.im.get(), 1);
        MpReal dcShare(P), s(P), error(P), bound(P), modulus(P), g(P);
        Distance(dc, zero, g);
        mpfr_set(dcShare.get(), g.get(), MPFR_RNDU);
        MpReal bound64(64);
        mpfr_set_ld(bound64.get(), offsetBound, MPFR_RNDN);
        // dcShare is |dc| as a fraction of the bound the table was built with, the rho of the
        // error formula below.
        mpfr_div(dcShare.get(), dcShare.get(), bound64.get(), MPFR_RNDU);
        // The last step that both orbits reach; beyond it there is no difference to compare.
        const auto last = static_cast<std::int32_t>(std::min(z.size(), ref.size())) - 1;
        // Blocks at a level start at multiples of their length: at level 4 from 0, 16, 32 and so
        // on. The orbits stop at step 4096, so levels above 12 find no room and their inner loop
        // does not run.
        for (int level = SkipTable::FirstLevel; level < 20; ++level)
            for (std::int32_t m = 0; m + (1 << level) <= last; m += 1 << level) {
                const SkipBlock* block = table.At(level, m);
                if (block == nullptr)
                    continue;
                Point d(P), after(P), predicted(P);
                mpfr_sub(d.re.get(), z[m].re.get(), ref[m].re.get(), MPFR_RNDN);
                mpfr_sub(d.im.get(), z[m].im.get(), ref[m].im.get(), MPFR_RNDN);
                Distance(d, zero, s);
                if (mpfr_cmp_ld(s.get(), block->validity) > 0)
                    continue;  // the pixel may not take this block
                const std::int32_t end = m + (1 << level);
                // Only the steps passed over are tested. The end may already be outside, because
                // the pixel lands there and can be examined.
                for (std::int32_t n = m + 1; n < end; ++n) {
                    Distance(z[n], zero, modulus);
                    ASSERT_LT(mpfr_cmp_ui(modulus.get(), 2), 0) << "step " << n << " inside the block from " << m;
                }
                mpfr_sub(after.re.get(), z[end].re.get(), ref[end].re.get(), MPFR_RNDN);
                mpfr_sub(after.im.get(), z[end].im.get(), ref[end].im.get(), MPFR_RNDN);
                mpfr_set_zero(predicted.re.get(), 1);
                mpfr_set_zero(predicted.im.get(), 1);
                // The block's claim is d_end = p d + q dc up to its error bound, so predicted
                // starts from zero and collects both products.
                AddProduct(predicted, d, block->p);
                AddProduct(predicted, dc, block->q);
                Distance(after, predicted, error);
                // s (A + U1 sigma + U2 rho) + g (B + V1 sigma + V2 rho), g the true |dc|
                MpReal sigma(P);
                mpfr_set_ld(sigma.get(), block->validity, MPFR_RNDN);
                // sigma is the fraction of the validity radius in use, about 1 at most after the
                // check above. At m = 0 both orbits start from the same z_0, so s and sigma are 0
                // and only the dc half of the bound remains.
                mpfr_div(sigma.get(), s.get(), sigma.get(), MPFR_RNDU);
                // Evaluates one bracket of the formula, constant + bySigma sigma + byRho rho. The
                // coefficients enter exactly, as P is at least 256 bits, and the sums and products
                // round upwards.
                const auto share = [&](long double constant, long double bySigma, long double byRho, MpReal& out) {
                    MpReal term(P);
                    mpfr_set_ld(out.get(), constant, MPFR_RNDN);
                    mpfr_set_ld(term.get(), bySigma, MPFR_RNDN);
                    mpfr_mul(term.get(), term.get(), sigma.get(), MPFR_RNDU);
                    mpfr_add(out.get(), out.get(), term.get(), MPFR_RNDU);
                    mpfr_set_ld(term.get(), byRho, MPFR_RNDN);
                    mpfr_mul(term.get(), term.get(), dcShare.get(), MPFR_RNDU);
                    mpfr_add(out.get(), out.get(), term.get(), MPFR_RNDU);
                };
                MpReal part(P);
                share(block->a, block->u1, block->u2, bound);
                mpfr_mul(bound.get(), bound.get(), s.get(), MPFR_RNDU);
                share(block->b, block->v1, block->v2, part);
                mpfr_mul(part.get(), part.get(), g.get(), MPFR_RNDU);
                mpfr_add(bound.get(), bound.get(), part.get(), MPFR_RNDU);
                EXPECT_LE(mpfr_cmp(error.get(), bound.get()), 0)
                    << "pixel " << x << "," << y << ", block of " << (1 << level) << " steps from " << m;
                ++checked;
                deepest = std::max(deepest, level);
            }
    }
    // Without these floors the test would pass on a table with no usable blocks, since null and
    // out-of-range blocks are skipped silently.
    EXPECT_GE(checked, 20);
    EXPECT_GE(deepest, 4) << "no block of 16 steps or more was taken";
}

std::vector<View> SkippedViews()
{
    std::vector<View> views;
    for (const View& v : CheckedViews()) {
        const std::string name = v.name;
        // Selection is by name, so renaming one of these in CheckedViews drops it from this suite
        // without an error.
        if (name == "z2_i_1e100" || name == "z2_i_1e1000" || name == "z2_z0" || name == "z3" || name == "z6")
            views.push_back(v);
    }
    return views;
}

INSTANTIATE_TEST_SUITE_P(Views, SkipBlocks, ::testing::ValuesIn(SkippedViews()), ViewName);

}  // namespace
}  // namespace zorvix
