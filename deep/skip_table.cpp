// SPDX-License-Identifier: GPL-3.0-or-later
// Built with -frounding-math: the table is built with the rounding upward.
#include "deep/skip_table.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "deep/rounding_up.h"

namespace zorvix {
namespace {

// A single step keeps its remainder below this share of its result...
constexpr long double StepTolerance = 0x1p-54L;
// ... and a longer block below this one.
constexpr long double BlockTolerance = 0x1p-50L;

// The step from m: d' = L d + (terms of degree 2 ... Degree) + dc, with the
// true L within lError of the stored one and the other terms' true
// coefficients at most higher[j] in modulus (j = 2 ... Degree).
struct StepTerms {
    Complex80 linear;
    long double lError = 0;
    std::array<long double, 8> higher{};
    int degree = 2;

    // lError x + sum of higher[j] x^j: the remainder of a step for |d| <= x.
    [[nodiscard]] long double Remainder(long double x) const noexcept
    {
        long double nonlinear = higher[static_cast<std::size_t>(degree)];
        for (int j = degree - 1; j >= 2; --j)
            nonlinear = nonlinear * x + higher[static_cast<std::size_t>(j)];
        return (lError + nonlinear * x) * x;
    }
};

StepTerms TermsOf(const ReferenceOrbit& reference, std::int32_t m)
{
    StepTerms t;
    if (reference.Kind() == 2) {  // L = 2Z exactly from the stored Z; d^2 has coefficient 1
        t.linear = reference.Z(m) * 2.0L;
        t.lError = 2 * reference.ZError(m);
        t.higher[2] = 1;
        return t;
    }
    t.degree = reference.Degree();
    t.linear = reference.B(m)[0];
    t.lError = reference.BError(m)[0];
    for (int j = 2; j <= t.degree; ++j)
        t.higher[static_cast<std::size_t>(j)] = reference.BAbs(m)[j - 1] + reference.BError(m)[j - 1];
    return t;
}

// The block of the single step from m. Its validity is the largest power
// of two whose remainder stays within the tolerance, at most `typical`, and
// leaves every pixel's z at step m inside |z| < 2, so that a longer block
// may pass through this step without testing it.
SkipBlock SingleStep(const ReferenceOrbit& reference, std::int32_t m, long double offsetBound, long double typical)
{
    const StepTerms t = TermsOf(reference, m);
    const Complex80& z = reference.Z(m);
    const long double farthest = ModulusUp(z.real(), z.imag()) + reference.ZError(m);
    // Below 2 - farthest: the sum rounded up, negated, and shrunk a little.
    const long double room = -(farthest + -2.0L) * (1 - 0x1p-20L);
    SkipBlock b;
    if (!(room > 0))
        return b;
    const long double linearAbs = ModulusUp(t.linear.real(), t.linear.imag());
    const auto within = [&](long double s) { return t.Remainder(s) <= StepTolerance * (linearAbs * s + offsetBound); };
    int low = -16440, high = 1;  // exponents: within at 2^low, or no block
    if (!within(std::ldexp(1.0L, low)))
        return b;
    while (high - low > 1) {
        const int mid = low + (high - low) / 2;
        (within(std::ldexp(1.0L, mid)) ? low : high) = mid;
    }
    b.validity = std::min({std::ldexp(1.0L, low), room, typical});
    b.p = t.linear;
    b.q = 1;
    b.pAbs = linearAbs;
    b.qAbs = 1;
    b.remainder = t.Remainder(b.validity);
    return b;
}

// Block a, then block b. A pixel within the new validity s enters b within
// b's: |P_a| s + |Q_a| G + E_a <= S_b, and both remainders then scale with
// the same max(|d| / s, |dc| / G).
SkipBlock Compose(const SkipBlock& a, const SkipBlock& b, long double offsetBound)
{
    SkipBlock c;
    if (!(a.validity > 0 && b.validity > 0))
        return c;
    const long double entering = a.qAbs * offsetBound + a.remainder;
    long double s = a.validity;
    if (a.pAbs > 0)  // negated twice: a lower bound of (S_b - entering) / |P_a|
        s = std::min(s, -((entering - b.validity) / a.pAbs));
    else if (entering > b.validity)
        return c;
    if (!(s > 0))
        return c;
    const long double ar = a.p.real(), ai = a.p.imag(), br = b.p.real(), bi = b.p.imag();
    c.p = {br * ar - bi * ai, br * ai + bi * ar};
    c.q = {br * a.q.real() - bi * a.q.imag() + b.q.real(), br * a.q.imag() + bi * a.q.real() + b.q.imag()};
    // The roundings of the products and sums, one ulp per operation at most.
    const long double pRounding = 12 * Ulp * (b.pAbs * a.pAbs) + 8 * Underflow;
    const long double qRounding = 16 * Ulp * (b.pAbs * a.qAbs + b.qAbs) + 8 * Underflow;
    c.pAbs = ModulusUp(c.p.real(), c.p.imag());
    c.qAbs = ModulusUp(c.q.real(), c.q.imag());
    c.validity = s;
    c.remainder = b.pAbs * a.remainder + b.remainder + pRounding * s + qRounding * offsetBound;
    if (!(c.remainder <= BlockTolerance * (c.pAbs * s + c.qAbs * offsetBound)))
        return {};
    return c;
}

}  // namespace

SkipTable::SkipTable(const ReferenceOrbit& reference, long double offsetBound) : m_offsetBound(offsetBound)
{
    const RoundUpward upward;
    // Steps m -> m + 1 need m + 1 < Length(); a block must also land on a stored Z.
    const std::int32_t steps = std::min(reference.Length() - 1, MaxSteps);
    if (steps < (1 << FirstLevel) || !(offsetBound > 0) || !std::isfinite(offsetBound))
        return;
    // Single steps and pairs are made as they are needed; blocks from 4 steps up are kept.
    //
    // A block's remainder is bounded at its validity, so a validity far
    // above the pixels' own |d| would swamp their radius. A pixel that has
    // not started the reference again has |d_m| <= Qbar_m |dc|, with
    // Qbar_0 = 0 and Qbar_{m+1} = |L_m| Qbar_m + 1: validities stay within
    // twice that (plus G), which the pixels fill and composition keeps.
    std::vector<SkipBlock> level(static_cast<std::size_t>(steps / 2));
    long double qBar = 0;
    const auto single = [&](std::int32_t m) {
        const SkipBlock b = SingleStep(reference, m, offsetBound, 2 * (qBar + 1) * offsetBound);
        qBar = ModulusUp(TermsOf(reference, m).linear.real(), TermsOf(reference, m).linear.imag()) * qBar + 1;
        return b;
    };
    for (std::size_t i = 0; i < level.size(); ++i) {
        const auto m = static_cast<std::int32_t>(2 * i);
        const SkipBlock first = single(m);
        level[i] = Compose(first, single(m + 1), offsetBound);
    }
    while (level.size() >= 2) {
        std::vector<SkipBlock> next(level.size() / 2);
        for (std::size_t i = 0; i < next.size(); ++i)
            next[i] = Compose(level[2 * i], level[2 * i + 1], offsetBound);
        m_levels.push_back(std::move(next));
        level = m_levels.back();
    }
}

}  // namespace zorvix
