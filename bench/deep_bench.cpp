// SPDX-License-Identifier: GPL-3.0-or-later
// Certified counts at depth, one core: for views 1e-100 and 1e-1000 wide near
// c = i (z^2) and a boundary point of z^3, the time of a step of the certified
// kernel (the pixels followed from a reference orbit) beside a step of plain
// MPFR at the lowest precision that gives stable counts and beside a step of
// the x87 kernel, and how many pixels the kernel could not decide.
//
//   zorvix_deep_bench [--pixels N]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "deep/disc_kernel.h"
#include "deep/exact_decimal.h"
#include "deep/perturbation.h"
#include "deep/skip_table.h"
#include "engine/escape.h"
#include "engine/formula_kinds.h"
#include "engine/formula_table.h"

namespace {

using namespace zorvix;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Case {
    const char* name;
    std::uint8_t kind;
    const char* re;
    const char* im;
    const char* halfWidth;
    std::int32_t nmax;
};

// Plain MPFR steps of z^2 + c or z^3 + c at one precision, rounding to
// nearest, with as few operations a step as these maps allow; the count.
std::int32_t PlainCount(std::uint8_t kind, mpq_srcptr cre, mpq_srcptr cim, std::int32_t nmax, mpfr_prec_t p)
{
    MpReal x(p), y(p), cx(p), cy(p), xx(p), yy(p), t(p);
    mpfr_set_zero(x.get(), 1);
    mpfr_set_zero(y.get(), 1);
    mpfr_set_q(cx.get(), cre, MPFR_RNDN);
    mpfr_set_q(cy.get(), cim, MPFR_RNDN);
    for (std::int32_t n = 0; n < nmax; ++n) {
        mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
        mpfr_add(t.get(), xx.get(), yy.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(t.get(), 4) >= 0)
            return n;
        if (kind == 2) {  // (x^2 - y^2, 2xy)
            mpfr_mul(y.get(), x.get(), y.get(), MPFR_RNDN);
            mpfr_mul_2ui(y.get(), y.get(), 1, MPFR_RNDN);
            mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
        } else {  // (x (x^2 - 3 y^2), y (3 x^2 - y^2))
            mpfr_mul_ui(t.get(), yy.get(), 3, MPFR_RNDN);
            mpfr_sub(t.get(), xx.get(), t.get(), MPFR_RNDN);
            mpfr_mul(x.get(), x.get(), t.get(), MPFR_RNDN);
            mpfr_mul_ui(t.get(), xx.get(), 3, MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), yy.get(), MPFR_RNDN);
            mpfr_mul(y.get(), y.get(), t.get(), MPFR_RNDN);
        }
        mpfr_add(x.get(), x.get(), cx.get(), MPFR_RNDN);
        mpfr_add(y.get(), y.get(), cy.get(), MPFR_RNDN);
    }
    return nmax;
}

// A step of the x87 chain alone, as the fast kernel's loop runs it: the
// formula's own expressions on a point that never escapes (c = -0.1), so that
// nothing but the chain is timed.
template <std::uint8_t Kind>
double X87StepNs()
{
    constexpr long Steps = 20000000;
    Extended re = 0, im = 0;
    const Extended cre = -0.1L, cim = 0.05L;
    const Clock::time_point start = Clock::now();
    for (long n = 0; n < Steps; ++n) {
        const Extended m = re * re + im * im;
        if (!(4.0L > m))
            break;
        const Extended nre = Formula<Kind>::Re(re, im) + cre;
        const Extended nim = Formula<Kind>::Im(re, im) + cim;
        re = nre;
        im = nim;
    }
    const double ns = Seconds(start) * 1e9 / Steps;
    std::printf("%s", re == 12345 ? " " : "");  // keeps the loop
    return ns;
}

double X87StepNs(std::uint8_t kind)
{
    return kind == 2 ? X87StepNs<2>() : X87StepNs<3>();
}

long double UpperOf(mpq_srcptr q)
{
    MpReal v(64);
    mpfr_set_q(v.get(), q, MPFR_RNDU);
    return mpfr_get_ld(v.get(), MPFR_RNDU);
}

// Pixel (x, y) of a side x side picture of the case's view.
void PixelPoint(const Case& c, int side, int x, int y, mpq_ptr cre, mpq_ptr cim)
{
    MpRational offset;
    mpq_set_si(offset.get(), 2 * x - side, static_cast<unsigned long>(side));
    mpq_mul(offset.get(), offset.get(), RationalOf(c.halfWidth)->get());
    mpq_add(cre, RationalOf(c.re)->get(), offset.get());
    mpq_set_si(offset.get(), side - 2 * y, static_cast<unsigned long>(side));
    mpq_mul(offset.get(), offset.get(), RationalOf(c.halfWidth)->get());
    mpq_add(cim, RationalOf(c.im)->get(), offset.get());
}

// Plain MPFR on a diagonal of the picture: the lowest precision, in steps of
// 8 bits from the view's depth, whose counts all equal those at twice the
// depth plus 128 bits, and the time of a step there.
struct Plain {
    mpfr_prec_t precision = 0;
    double stepNs = 0;
};

Plain PlainAtLowestStablePrecision(const Case& c, int side, mpfr_prec_t depthBits)
{
    constexpr int Samples = 4;
    MpRational cre[Samples], cim[Samples];
    std::int32_t reference[Samples];
    for (int k = 0; k < Samples; ++k) {
        const int at = (2 * k + 1) * side / (2 * Samples);
        PixelPoint(c, side, at, at, cre[k].get(), cim[k].get());
        reference[k] = PlainCount(c.kind, cre[k].get(), cim[k].get(), c.nmax, 2 * depthBits + 128);
    }
    for (mpfr_prec_t p = depthBits + 8;; p += 8) {
        long steps = 0;
        bool stable = true;
        const Clock::time_point start = Clock::now();
        for (int k = 0; k < Samples && stable; ++k) {
            const std::int32_t count = PlainCount(c.kind, cre[k].get(), cim[k].get(), c.nmax, p);
            stable = count == reference[k];
            steps += count;
        }
        if (stable)
            return {p, Seconds(start) * 1e9 / static_cast<double>(steps)};
    }
}

void Run(const Case& c, int side)
{
    const MpRational re = *RationalOf(c.re), im = *RationalOf(c.im), zero;
    const auto depthBits = static_cast<mpfr_prec_t>(
        -static_cast<double>(ExactDecimal::Parse(c.halfWidth)->LeadingExponent()) * std::log2(10.0));
    const mpfr_prec_t p = depthBits + 64;
    Clock::time_point start = Clock::now();
    const ReferenceOrbit reference(c.kind, zero.get(), zero.get(), re.get(), im.get(), c.nmax, p, 64 * p);
    const double referenceSeconds = Seconds(start);
    // Every pixel's offset is within HW of the centre in each coordinate.
    start = Clock::now();
    const SkipTable skips(reference, 2 * UpperOf(RationalOf(c.halfWidth)->get()) * 1.001L);
    const double tableSeconds = Seconds(start);
    long steps = 0, skipped = 0, plainStepsTaken = 0;
    double singleSeconds = 0;
    int escalated = 0, undecided = 0, undecidedSingly = 0, differ = 0;
    double kernelSeconds = 0;
    MpRational cre, cim;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            PixelPoint(c, side, x, y, cre.get(), cim.get());
            long double error = 0;
            const Complex80 dc = OffsetFromReference(reference, cre.get(), cim.get(), error);
            start = Clock::now();
            const PerturbedCount counted = PerturbedEscapeCount(reference, dc, error, c.nmax, &skips);
            kernelSeconds += Seconds(start);
            steps += counted.count;
            skipped += counted.skipped;
            if (!counted.decided) {  // escalated, as the picture does: MPFR discs at rising precision
                ++escalated;
                ExactOrbitInputs in;
                in.kind = c.kind;
                in.nmax = c.nmax;
                mpq_set(in.cre.get(), cre.get());
                mpq_set(in.cim.get(), cim.get());
                const CertifiedCount disc = DiscCountEscalating(in, p, 16 * p);
                undecided += disc.decided ? 0 : 1;
                std::printf("  escalated pixel %d,%d: step %d, %s at %ld bits\n", x, y, counted.count,
                            disc.decided ? "decided" : "undecided", static_cast<long>(disc.precision));
            }
            start = Clock::now();
            const PerturbedCount single = PerturbedEscapeCount(reference, dc, error, c.nmax);
            singleSeconds += Seconds(start);
            plainStepsTaken += single.count;
            undecidedSingly += single.decided ? 0 : 1;
            differ += counted.decided && single.decided && single.count != counted.count ? 1 : 0;
        }
    const double kernelNs = kernelSeconds * 1e9 / static_cast<double>(steps);
    const double singleNs = singleSeconds * 1e9 / static_cast<double>(plainStepsTaken);
    const Plain plain = PlainAtLowestStablePrecision(c, side, depthBits);
    const double x87Ns = X87StepNs(c.kind);
    std::printf("%-12s reference %5ld bits %6.3f s, skip table %6.3f s\n", c.name,
                static_cast<long>(reference.Precision()), referenceSeconds, tableSeconds);
    std::printf("  certified %7.2f ns/step (%4.1f%% of the steps in blocks)  one step at a time %6.2f ns/step\n",
                kernelNs, 100.0 * static_cast<double>(skipped) / static_cast<double>(steps), singleNs);
    std::printf("  plain MPFR at %4ld bits %8.1f ns/step: %6.1fx certified, %6.1fx one at a time\n",
                static_cast<long>(plain.precision), plain.stepNs, plain.stepNs / kernelNs, plain.stepNs / singleNs);
    std::printf("  x87 %5.2f ns/step: certified %4.2fx, one at a time %4.2fx\n", x87Ns, kernelNs / x87Ns,
                singleNs / x87Ns);
    std::printf("  pixels %d: escalated %d (one step at a time %d), undecided %d; counts that differ %d\n", side * side,
                escalated, undecidedSingly, undecided, differ);
    if (differ != 0)
        std::exit(1);
}

}  // namespace

int main(int argc, char* argv[])
{
    int side = 24;
    for (int a = 1; a < argc; ++a)
        if (std::strcmp(argv[a], "--pixels") == 0 && a + 1 < argc)
            side = std::max(2, static_cast<int>(std::sqrt(std::atof(argv[++a]))));
    const Case cases[] = {
        {"z^2 1e-100", 2, "3e-101", "1", "1e-100", 100000},
        {"z^2 1e-1000", 2, "3e-1001", "1", "1e-1000", 100000},
        {"z^3 1e-100", 3, "-0.609", "-0.4993", "1e-100", 100000},
        {"z^3 1e-1000", 3, "-0.609", "-0.4993", "1e-1000", 100000},
    };
    for (const Case& c : cases)
        Run(c, side);
    return 0;
}
