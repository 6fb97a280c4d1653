// SPDX-License-Identifier: GPL-3.0-or-later
// Built with -frounding-math: the table is built with the rounding upward.
#include "deep/skip_table.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "deep/rounding_up.h"

namespace zorvix {
namespace {

// A single step keeps the remainder's share of s below this share of |L|,
constexpr long double StepTolerance = 0x1p-50L;
// and a longer block its shares of s and of g below this share of |P| and
// |Q|: the steps' shares add up, so blocks of up to about 2^16 steps pass.
constexpr long double BlockTolerance = 0x1p-34L;

// The step from m: d' = L d + (terms of degree 2 ... Degree) + dc, with the
// true L within lError of the stored one and the other terms' true
// coefficients at most higher[j] in modulus (j = 2 ... Degree).
struct StepTerms {
    Complex80 linear;
    long double lError = 0;
    std::array<long double, 8> higher{};
    int degree = 2;

    // sum of higher[j] x^(j-1): the higher terms' share of s when s = x.
    [[nodiscard]] long double Growth(long double x) const noexcept
    {
        long double nonlinear = higher[static_cast<std::size_t>(degree)];
        for (int j = degree - 1; j >= 2; --j)
            nonlinear = nonlinear * x + higher[static_cast<std::size_t>(j)];
        return nonlinear * x;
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

// The block of the single step from m: e = (L_true - L) d + higher terms,
// so A = lError, U1 = sum of higher[j] S^(j-1) (s^j <= s sigma S^(j-1)), and
// the others are 0.
// Its validity is the largest power of two that keeps U within the
// tolerance and every pixel's z at step m inside |z| < 2, so that a longer
// block may pass through this step without testing it.
SkipBlock SingleStep(const ReferenceOrbit& reference, std::int32_t m)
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
    const auto within = [&](long double s) { return t.lError + t.Growth(s) <= StepTolerance * linearAbs; };
    int low = -16440, high = 1;  // exponents: within at 2^low, or no block
    if (!within(std::ldexp(1.0L, low)))
        return b;
    while (high - low > 1) {
        const int mid = low + (high - low) / 2;
        (within(std::ldexp(1.0L, mid)) ? low : high) = mid;
    }
    b.validity = std::min(std::ldexp(1.0L, low), room);
    b.p = t.linear;
    b.q = 1;
    b.pAbs = linearAbs;
    b.qAbs = 1;
    b.a = t.lError;
    b.u1 = t.Growth(b.validity);
    return b;
}

// Block x, then block y. A pixel with s <= sigma S and g <= rho G enters y
// with |d_mid| <= s Xs + g Xg, Xs = |P_x| + A_x + U1_x sigma + U2_x rho and Xg
// likewise, so sigma_y <= alpha sigma + beta rho with alpha = S Xs(1, 1) / S_y
// and beta = G Xg(1, 1) / S_y; the new validity keeps alpha + beta <= 1. y's
// remainder on d_mid, x's carried by P_y and the roundings of P and Q give
// the sums below, with sigma^2, sigma rho and rho^2 at most sigma or rho.
SkipBlock Compose(const SkipBlock& x, const SkipBlock& y, long double offsetBound)
{
    SkipBlock c;
    if (!(x.validity > 0 && y.validity > 0))
        return c;
    const long double xs0 = x.pAbs + x.a, xg0 = x.qAbs + x.b;
    const long double xs = xs0 + x.u1 + x.u2, xg = xg0 + x.v1 + x.v2;
    // Negated twice: a lower bound of (S_y - Xg G) / Xs.
    const long double s = std::min(x.validity, -((xg * offsetBound - y.validity) / xs));
    if (!(s > 0))
        return c;
    const long double alpha = s * xs / y.validity, beta = offsetBound * xg / y.validity;
    const long double ky = y.u1 * (alpha + beta) + y.u2;  // y's U1 sigma_y + U2 rho, at most
    const long double xr = x.p.real(), xi = x.p.imag(), yr = y.p.real(), yi = y.p.imag();
    c.p = {yr * xr - yi * xi, yr * xi + yi * xr};
    c.q = {yr * x.q.real() - yi * x.q.imag() + y.q.real(), yr * x.q.imag() + yi * x.q.real() + y.q.imag()};
    // The roundings of the products and sums, one ulp per operation at most.
    const long double pRounding = 12 * Ulp * (y.pAbs * x.pAbs) + 8 * Underflow;
    const long double qRounding = 16 * Ulp * (y.pAbs * x.qAbs + y.qAbs) + 8 * Underflow;
    c.pAbs = ModulusUp(c.p.real(), c.p.imag());
    c.qAbs = ModulusUp(c.q.real(), c.q.imag());
    c.validity = s;
    c.a = y.pAbs * x.a + xs0 * y.a + pRounding;
    c.u1 = y.pAbs * x.u1 + xs0 * y.u1 * alpha + x.u1 * (y.a + ky);
    c.u2 = y.pAbs * x.u2 + xs0 * (y.u1 * beta + y.u2) + x.u2 * (y.a + ky);
    c.b = y.pAbs * x.b + xg0 * y.a + y.b + qRounding;
    c.v1 = y.pAbs * x.v1 + xg0 * y.u1 * alpha + x.v1 * (y.a + ky) + y.v1 * alpha;
    c.v2 = y.pAbs * x.v2 + xg0 * (y.u1 * beta + y.u2) + x.v2 * (y.a + ky) + y.v1 * beta + y.v2;
    if (!(c.a + c.u1 + c.u2 <= BlockTolerance * c.pAbs && c.b + c.v1 + c.v2 <= BlockTolerance * c.qAbs))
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
    std::vector<SkipBlock> level(static_cast<std::size_t>(steps / 2));
    for (std::size_t i = 0; i < level.size(); ++i) {
        const auto m = static_cast<std::int32_t>(2 * i);
        level[i] = Compose(SingleStep(reference, m), SingleStep(reference, m + 1), offsetBound);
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
