// SPDX-License-Identifier: GPL-3.0-or-later
// Where escaping orbits end: the fast kernel's last iterate against the
// reference's, the continuation and dz/dc, and the measures grids keep.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/count_grid.h"
#include "engine/escape.h"
#include "engine/formulas.h"
#include "engine/orbit_end.h"
#include "engine/orbit_measures.h"

namespace zorvix {
namespace {

// The reference kernel's loop, keeping the iterate it stopped at.
EscapeEnd ReferenceEnd(const KernelInputs& in, Extended cre, Extended cim)
{
    Extended re = in.Xo, im = in.Yo;
    std::int32_t i = 0;
    while (i < in.Nmax && in.EscapeLimit > re * re + im * im) {
        const Extended nre = MapRe(in.kind, re, im) + cre;
        im = MapIm(in.kind, re, im) + cim;
        re = nre;
        ++i;
    }
    return {i, re, im};
}

KernelInputs Inputs(std::uint8_t kind, std::int32_t nmax)
{
    KernelInputs in;
    in.kind = kind;
    in.Nmax = nmax;
    return in;
}

// Every kind, below and above the limit where the kernel tries proofs: the
// count and the last iterate are the reference's, bit for bit.
TEST(FastEscapeEnd, TheReferencesCountAndLastIterate)
{
    for (const FormulaRow& row : Formulas)
        for (const std::int32_t nmax : {100, 400}) {
            const KernelInputs in = Inputs(row.kind, nmax);
            int escaped = 0;
            for (int x = 0; x < 41; ++x)
                for (int y = 0; y < 31; ++y) {
                    const Extended cre = row.defaultCentreRe - 1.5L + 3.0L * x / 40;
                    const Extended cim = -1.5L + 3.0L * y / 30;
                    const EscapeEnd fast = FastEscapeEnd(in, cre, cim);
                    const EscapeEnd plain = ReferenceEnd(in, cre, cim);
                    ASSERT_EQ(fast.count, plain.count) << row.name << " at " << x << "," << y;
                    if (plain.count == nmax)
                        continue;
                    ++escaped;
                    EXPECT_TRUE(SameBits(fast.re, plain.re) && SameBits(fast.im, plain.im))
                        << row.name << " at " << x << "," << y;
                }
            EXPECT_GT(escaped, 100) << row.name;
        }
}

// z^2 at c = 1: z = 0, 1, 2 (escapes: count 2), then 5, 26, 677, past |z| = 32;
// dz/dc = 0, 1, 3, then 13, 131, 6813 (dz' = 2 z dz + 1).
TEST(ContinuedOrbitEnd, FollowsPastTheEscapeWithItsDerivative)
{
    const KernelInputs in = Inputs(2, 100);
    ASSERT_EQ(EscapeCount(in, 1, 0), 2);
    const OrbitEnd atEscape = ContinuedOrbitEnd(in, 1, 0, 2, Continuation{1024, 0}, true);
    EXPECT_EQ(atEscape.steps, 2);
    EXPECT_EQ(atEscape.re, 2);
    EXPECT_EQ(atEscape.dre, 3);
    const OrbitEnd far = ContinuedOrbitEnd(in, 1, 0, 2, Continuation{}, true);
    EXPECT_EQ(far.steps, 5);
    EXPECT_EQ(far.re, 677);
    EXPECT_EQ(far.im, 0);
    EXPECT_EQ(far.dre, 6813);
    EXPECT_EQ(far.dim, 0);
    const OrbitEnd capped = ContinuedOrbitEnd(in, 1, 0, 2, Continuation{1e30L, 1}, false);
    EXPECT_EQ(capped.steps, 3) << "at most the continuation's steps";
    EXPECT_EQ(capped.re, 5);
}

// z^6 at c = 1 followed with no limit: 2, 65, 75418890626, 1.84e65, and the
// next step, about 3.9e391, is past the double range and not taken. A start past
// the double range takes no step at all.
TEST(ContinuedOrbitEnd, NoStepOntoAValuePastTheDoubleRange)
{
    const KernelInputs in = Inputs(6, 100);
    const Continuation unbounded{1e4000L, 50};
    for (const bool derivative : {false, true}) {
        const OrbitEnd e = derivative ? ContinuedOrbitEnd(in, 1, 0, 2, unbounded, true)
                                      : ContinuedFrom(in, 1, 0, OrbitEnd{2, 0, 2, 0, 0}, unbounded);
        EXPECT_EQ(e.steps, 5) << (derivative ? "with" : "without") << " dz/dc";
        EXPECT_NEAR(static_cast<double>(e.re / std::pow(75418890626.0L, 6)), 1, 1e-12);
        EXPECT_EQ(e.im, 0);
    }
    const OrbitEnd far{1e400L, 0, 7, 0, 0};
    const OrbitEnd kept = ContinuedFrom(in, 1, 0, far, unbounded);
    EXPECT_EQ(kept.steps, 7);
    EXPECT_EQ(kept.re, 1e400L);
}

// dz/dc by the plain complex Horner's rule over k a_k z^(k-1), every
// product and every coefficient, zeros too, in 80 bits beside the orbit.
struct Derivative {
    Extended re, im;
};

Derivative PlainDerivative(const KernelInputs& in, Extended cre, Extended cim, std::int32_t count)
{
    const FormulaRow& row = FormulaOf(in.kind);
    Extended re = in.Xo, im = in.Yo, dre = 0, dim = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        Extended fre = static_cast<Extended>(row.degree) * row.coefficients[row.degree], fim = 0;
        for (int k = row.degree - 1; k >= 1; --k) {
            const Extended t = fre * re - fim * im;
            fim = fre * im + fim * re;
            fre = t + static_cast<Extended>(k) * row.coefficients[static_cast<std::size_t>(k)];
        }
        const Extended t = fre * dre - fim * dim + 1;
        dim = fre * dim + fim * dre;
        dre = t;
        const Extended nre = MapRe(in.kind, re, im) + cre;
        im = MapIm(in.kind, re, im) + cim;
        re = nre;
    }
    return {dre, dim};
}

// The followed derivative of every polynomial formula is the plain one's:
// equal but perhaps for the sign of a zero, and |dz/dc|^2 bit for bit.
TEST(ContinuedOrbitEnd, TheDerivativeIsThePlainComplexOne)
{
    for (const FormulaRow& row : Formulas) {
        if (row.mapClass != MapClass::Polynomial)
            continue;
        const KernelInputs in = Inputs(row.kind, 400);
        int followed = 0;
        for (int x = 0; x < 41; ++x)
            for (int y = 0; y < 31; ++y) {
                // Along the real axis too, where the imaginary parts are zeros.
                const Extended cre = row.defaultCentreRe - 1.5L + 3.0L * x / 40;
                const Extended cim = y == 15 ? 0 : -1.5L + 3.0L * y / 30;
                const std::int32_t count = EscapeCount(in, cre, cim);
                if (count == in.Nmax)
                    continue;
                ++followed;
                const OrbitEnd e = ContinuedOrbitEnd(in, cre, cim, count, Continuation{1024, 0}, true);
                const Derivative plain = PlainDerivative(in, cre, cim, count);
                EXPECT_TRUE(e.dre == plain.re && e.dim == plain.im) << row.name << " at " << x << "," << y;
                EXPECT_TRUE(SameBits(e.dre * e.dre + e.dim * e.dim, plain.re * plain.re + plain.im * plain.im))
                    << row.name << " at " << x << "," << y;
            }
        EXPECT_GT(followed, 100) << row.name;
    }
}

// The orbit's own z is the same with and without the derivative, and the
// same as from the kernel's end.
TEST(ContinuedOrbitEnd, TheDerivativeLeavesTheOrbitAlone)
{
    for (const FormulaRow& row : Formulas) {
        const KernelInputs in = Inputs(row.kind, 100);
        const Extended cre = row.defaultCentreRe + 1.4L, cim = 0.9L;
        const EscapeEnd end = FastEscapeEnd(in, cre, cim);
        ASSERT_LT(end.count, in.Nmax) << row.name;
        const OrbitEnd with = ContinuedOrbitEnd(in, cre, cim, end.count, Continuation{}, true);
        const OrbitEnd without = ContinuedFrom(in, cre, cim, {end.re, end.im, end.count, 0, 0}, Continuation{});
        EXPECT_EQ(with.steps, without.steps) << row.name;
        EXPECT_TRUE(SameBits(with.re, without.re) && SameBits(with.im, without.im)) << row.name;
        EXPECT_GE(without.steps, end.count);
    }
}

struct DerivativeCase {
    std::uint8_t kind;
    Extended cre, cim;
    std::int32_t steps;
};

// dz_n/dc against a central difference of z_n, for the formulas that have one.
TEST(ContinuedOrbitEnd, DerivativeMatchesADifferenceQuotient)
{
    for (const DerivativeCase& c :
         {DerivativeCase{2, -0.6L, 0.5L, 6}, DerivativeCase{3, 0.3L, 0.4L, 5}, DerivativeCase{5, 0.2L, -0.5L, 4},
          DerivativeCase{7, 0.4L, 0.3L, 5}, DerivativeCase{10, -0.3L, 0.6L, 5}}) {
        const KernelInputs in = Inputs(c.kind, 100);
        const Continuation none{0, 0};
        const OrbitEnd e = ContinuedOrbitEnd(in, c.cre, c.cim, c.steps, none, true);
        const Extended h = 1e-8L;
        const OrbitEnd right = ContinuedOrbitEnd(in, c.cre + h, c.cim, c.steps, none, false);
        const OrbitEnd left = ContinuedOrbitEnd(in, c.cre - h, c.cim, c.steps, none, false);
        const Extended qre = (right.re - left.re) / (2 * h), qim = (right.im - left.im) / (2 * h);
        const Extended scale = std::hypot(e.dre, e.dim);
        ASSERT_GT(scale, 0);
        EXPECT_LT(std::hypot(e.dre - qre, e.dim - qim) / scale, 1e-6L) << int{c.kind};
    }
}

TEST(OrbitEnd, OnlyTheAbsoluteValueKindsHaveNoComplexDerivative)
{
    for (const FormulaRow& row : Formulas)
        EXPECT_EQ(HasComplexDerivative(row.kind), row.mapClass != MapClass::NotHolomorphic) << row.name;
    EXPECT_FALSE(HasComplexDerivative(1));
    EXPECT_FALSE(HasComplexDerivative(11));
}

// A grid that keeps measures counts exactly as one that does not, on any
// number of threads. The kernel's own call gives each pixel's end as the
// reference continues it, and the grid keeps that end's continuous count and
// distance estimate, bit for bit: every kind, below and above the limit
// where the kernel tries proofs, and from a z0 beyond the doubles, where
// the logarithm reads the kernel's own 80-bit z.
TEST(CountGridDetail, SameCountsAndEachPixelsOwnEnd)
{
    std::vector<Extended> re, im;
    for (int x = 0; x < 64; ++x)
        re.push_back(-2.25L + 3.0L * x / 63);
    for (int y = 0; y < 24; ++y)
        im.push_back(-1.2L + 1.2L * y / 23);
    const auto cre = std::make_shared<const std::vector<Extended>>(re);
    const auto cim = std::make_shared<const std::vector<Extended>>(im);
    WorkerPool pool(2);
    for (const FormulaRow& row : Formulas)
        for (const auto& [nmax, z0] : {std::pair{100, 0.0L}, std::pair{400, 0.0L}, std::pair{100, 1e400L}})
            for (const MeasuresKept kept :
                 {MeasuresKept{true, false}, MeasuresKept{false, true}, MeasuresKept{true, true}}) {
                KernelInputs in = Inputs(row.kind, nmax);
                in.Xo = z0;
                const auto grid = std::make_shared<CountGrid>(in, cre, cim, nullptr, kept);
                ComputeAll(grid, &pool);
                const bool derivative = kept.distance;
                const ContinuousCounter counter(in.EscapeLimit, in.kind);
                for (std::int32_t x = 0; x < 64; ++x)
                    for (std::int32_t y = 0; y < 24; ++y) {
                        SCOPED_TRACE(std::string(row.name) + ", Nmax " + std::to_string(nmax)
                                     + (z0 == 0 ? "" : ", z0 1e400") + ", pixel " + std::to_string(x) + ","
                                     + std::to_string(y) + (kept.continuousCount ? ", nu" : "")
                                     + (kept.distance ? ", distance" : ""));
                        const std::int32_t i = grid->IndexOf(x, y);
                        const std::int32_t count = grid->Peek(i);
                        ASSERT_EQ(count, EscapeCount(in, re[x], im[y]));
                        OrbitSummary got;
                        ASSERT_EQ(FastEscapeDetail(in, re[x], im[y], CycleCheck::On, kept.Detail(), got), count);
                        const OrbitSummary want =
                            count == in.Nmax
                                ? OrbitSummary{}
                                : SummaryOf(ContinuedOrbitEnd(in, re[x], im[y], count, Continuation{}, derivative),
                                            derivative);
                        ASSERT_EQ(got.steps, want.steps);
                        ASSERT_EQ(got.logModulus, want.logModulus);
                        ASSERT_EQ(got.logDerivative, want.logDerivative);
                        if (count < in.Nmax && want.steps < count + Continuation{}.steps) {
                            ASSERT_GT(want.logModulus, std::log(32.0) - 1e-12) << "followed to |z| >= 32";
                        }
                        const OrbitMeasures measures = grid->Measures(i);
                        EXPECT_EQ(measures.continuousCount, kept.continuousCount ? counter.Of(want, count) : 0);
                        EXPECT_EQ(measures.distance, kept.distance ? DistanceEstimate(want) : 0);
                    }
            }
}

}  // namespace
}  // namespace zorvix
