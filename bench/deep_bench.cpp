// SPDX-License-Identifier: GPL-3.0-or-later
// Certified counts at depth, one core: for views 1e-100 and 1e-1000 wide near
// c = i (z^2) and a boundary point of z^3, the time of a step of the certified
// kernel (the pixels followed from a reference orbit) beside a step of plain
// MPFR at the view's precision and beside a step of the x87 kernel, and how
// many pixels the kernel could not decide.
//
//   zorvix_deep_bench [--pixels N]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "deep/exact_decimal.h"
#include "deep/perturbation.h"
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

MpRational Rational(const char* text)
{
    MpRational q;
    ExactDecimal::Parse(text)->ToRational(q.get());
    return q;
}

struct Case {
    const char* name;
    std::uint8_t kind;
    const char* re;
    const char* im;
    const char* halfWidth;
    std::int32_t nmax;
};

// Plain MPFR steps of z^k + c at one precision; returns the steps done.
long PlainSteps(std::uint8_t kind, mpq_srcptr cre, mpq_srcptr cim, std::int32_t nmax, mpfr_prec_t p)
{
    MpReal x(p), y(p), cx(p), cy(p), a(p), b(p), t(p), u(p);
    mpfr_set_zero(x.get(), 1);
    mpfr_set_zero(y.get(), 1);
    mpfr_set_q(cx.get(), cre, MPFR_RNDN);
    mpfr_set_q(cy.get(), cim, MPFR_RNDN);
    for (std::int32_t n = 0; n < nmax; ++n) {
        mpfr_sqr(t.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(u.get(), y.get(), MPFR_RNDN);
        mpfr_add(a.get(), t.get(), u.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(a.get(), 4) >= 0)
            return n;
        mpfr_set(a.get(), x.get(), MPFR_RNDN);
        mpfr_set(b.get(), y.get(), MPFR_RNDN);
        for (int k = 1; k < FormulaOf(kind).degree; ++k) {
            mpfr_mul(t.get(), a.get(), x.get(), MPFR_RNDN);
            mpfr_mul(u.get(), b.get(), y.get(), MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul(u.get(), a.get(), y.get(), MPFR_RNDN);
            mpfr_fma(b.get(), b.get(), x.get(), u.get(), MPFR_RNDN);
            mpfr_set(a.get(), t.get(), MPFR_RNDN);
        }
        mpfr_add(x.get(), a.get(), cx.get(), MPFR_RNDN);
        mpfr_add(y.get(), b.get(), cy.get(), MPFR_RNDN);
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

void Run(const Case& c, int side)
{
    const MpRational re = Rational(c.re), im = Rational(c.im), hw = Rational(c.halfWidth), zero;
    const double depthBits =
        -static_cast<double>(ExactDecimal::Parse(c.halfWidth)->LeadingExponent()) * std::log2(10.0);
    const auto p = static_cast<mpfr_prec_t>(depthBits) + 64;
    Clock::time_point start = Clock::now();
    const ReferenceOrbit reference(c.kind, zero.get(), zero.get(), re.get(), im.get(), c.nmax, p, 64 * p);
    const double referenceSeconds = Seconds(start);
    long steps = 0, plainSteps = 0;
    int undecided = 0;
    double kernelSeconds = 0, plainSeconds = 0;
    MpRational cre, cim, offset;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            mpq_set_si(offset.get(), 2 * x - side, static_cast<unsigned long>(side));
            mpq_mul(offset.get(), offset.get(), hw.get());
            mpq_add(cre.get(), re.get(), offset.get());
            mpq_set_si(offset.get(), side - 2 * y, static_cast<unsigned long>(side));
            mpq_mul(offset.get(), offset.get(), hw.get());
            mpq_add(cim.get(), im.get(), offset.get());
            long double error = 0;
            const Complex80 dc = OffsetFromReference(reference, cre.get(), cim.get(), error);
            start = Clock::now();
            const PerturbedCount counted = PerturbedEscapeCount(reference, dc, error, c.nmax);
            kernelSeconds += Seconds(start);
            steps += counted.count;
            undecided += counted.decided ? 0 : 1;
            if (y == 0 && x < 4) {  // plain MPFR is slow: a few pixels are enough
                start = Clock::now();
                plainSteps += PlainSteps(c.kind, cre.get(), cim.get(), c.nmax, p);
                plainSeconds += Seconds(start);
            }
        }
    const double kernelNs = kernelSeconds * 1e9 / static_cast<double>(steps);
    const double plainNs = plainSeconds * 1e9 / static_cast<double>(plainSteps);
    const double x87Ns = X87StepNs(c.kind);
    std::printf("%-14s %6ld bits  reference %7.3f s  certified %7.2f ns/step  plain MPFR %8.1f ns/step (%5.1fx)  "
                "x87 %5.2f ns/step (%4.1fx)  pixels %d, undecided %d\n",
                c.name, static_cast<long>(reference.Precision()), referenceSeconds, kernelNs, plainNs,
                plainNs / kernelNs, x87Ns, kernelNs / x87Ns, side * side, undecided);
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
