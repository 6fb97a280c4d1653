// SPDX-License-Identifier: GPL-3.0-or-later
// Built with -frounding-math: the loop runs with the x87 rounding upward.
#include "deep/perturbation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "deep/rounding_up.h"
#include "engine/formula_table.h"

namespace zorvix {
namespace {

// The disc of radius R around z, |z|^2 <= q, lies inside |z| < 2: first
// with (|z| + R)^2 <= q + 5R (R < 1/2, |z| < 2), then with a square root.
bool Inside(long double q, long double bound) noexcept
{
    if (bound < 0.5L && q + 5 * bound < 4)
        return true;
    return std::sqrt(q) + bound < 2;
}

// The disc lies outside: |z| - R >= 2, with q rounded upward from the squares.
bool Outside(long double q, long double bound) noexcept
{
    return LowerOfThreeRoundings(q) >= (2 + bound) * (2 + bound);
}

// A pixel's way through a skip table: its offset and the share of the
// table's offset bound it uses.
class Skipper {
public:
    Skipper(const SkipTable* table, Complex80 dc, long double dcError) noexcept
        : m_table(table), m_dcRe(dc.real()), m_dcIm(dc.imag()), m_dcError(dcError)
    {
        if (m_table == nullptr)
            return;
        m_dcShare = (std::fabs(m_dcRe) + std::fabs(m_dcIm) + dcError) / m_table->OffsetBound();
        if (!(m_dcShare <= 1))
            m_table = nullptr;  // the table does not hold for this pixel
    }

    // Whether the pixel, with d within r of the true one, may take the
    // shortest block from step m, at most `limit` steps long: cheap enough
    // for every step, so that the loop keeps its values in registers.
    [[nodiscard]] bool MayTake(std::int32_t m, std::int32_t limit, long double dr, long double di,
                               long double r) const noexcept
    {
        if (m_table == nullptr || (m & ((1 << SkipTable::FirstLevel) - 1)) != 0 || limit < (1 << SkipTable::FirstLevel))
            return false;
        const SkipBlock* block = m_table->At(SkipTable::FirstLevel, m);
        return block != nullptr && std::fabs(dr) + std::fabs(di) + r <= block->validity;
    }

    struct Taken {
        std::int32_t length = 0;
        long double dr = 0, di = 0, r = 0;
    };

    // Takes the longest block from step m that holds for the pixel, is at
    // most `limit` steps long and lands on a stored Z: d and r after it,
    // and its length (0 if there is none).
    [[gnu::noinline]] Taken Take(std::int32_t m, std::int32_t limit, long double dr, long double di,
                                 long double r) const noexcept
    {
        const long double a = std::fabs(dr) + std::fabs(di);
        const long double s = a + r;  // at least the true |d|
        const SkipBlock* chosen = nullptr;
        Taken taken;
        for (int level = SkipTable::FirstLevel; level < 31 && (m & ((1 << level) - 1)) == 0; ++level) {
            const SkipBlock* block = m_table->At(level, m);
            if (block == nullptr || (std::int32_t{1} << level) > limit || !(s <= block->validity))
                break;
            chosen = block;
            taken.length = std::int32_t{1} << level;
        }
        if (chosen == nullptr)
            return taken;
        const long double sigma = s / chosen->validity, rho = m_dcShare;
        const long double g = std::fabs(m_dcRe) + std::fabs(m_dcIm) + m_dcError;  // at least the true |dc|
        const long double pr = chosen->p.real(), pi = chosen->p.imag();
        const long double qr = chosen->q.real(), qi = chosen->q.imag();
        taken.dr = (pr * dr - pi * di) + (qr * m_dcRe - qi * m_dcIm);
        taken.di = (pr * di + pi * dr) + (qr * m_dcIm + qi * m_dcRe);
        // The true d is within |P| r + |Q| dcError + the block's remainder of
        // P d + Q dc, and the fourteen operations above round by at most an
        // ulp each.
        const long double c = std::fabs(m_dcRe) + std::fabs(m_dcIm);
        taken.r = chosen->pAbs * r + chosen->qAbs * m_dcError + s * (chosen->a + chosen->u1 * sigma + chosen->u2 * rho)
                  + g * (chosen->b + chosen->v1 * sigma + chosen->v2 * rho)
                  + 16 * Ulp * ((std::fabs(pr) + std::fabs(pi)) * a + (std::fabs(qr) + std::fabs(qi)) * c)
                  + 16 * Underflow;
        return taken;
    }

private:
    const SkipTable* m_table;
    long double m_dcRe, m_dcIm, m_dcError;
    long double m_dcShare = 0;
};

template <int Degree>
class Follower {
public:
    Follower(const ReferenceOrbit& reference, Complex80 dc, long double dcError, const SkipTable* skips)
        : m_ref(reference), m_skipper(skips, dc, dcError), m_dcRe(dc.real()), m_dcIm(dc.imag()),
          m_dcTerm(dcError + 6 * (Degree + 1) * Ulp * ModulusUp(dc.real(), dc.imag()))
    {
        const FormulaRow& row = FormulaOf(reference.Kind());
        int terms = 0;
        for (int k = 1; k <= Degree; ++k) {
            const int a = row.coefficients[static_cast<std::size_t>(k)];
            m_coefficient[k - 1] = a;
            m_derivative[k - 1] = static_cast<long double>(k * std::abs(a));
            m_second[k - 1] = static_cast<long double>(k * (k - 1) * std::abs(a));
            terms += a != 0 ? 1 : 0;
        }
        m_cancels = terms > 1;
    }

    // The pixel's d and its radius live in the loop, not in members that
    // could alias the reference's values.
    struct Difference {
        long double re = 0, im = 0, r = 0;
    };

    PerturbedCount Run(std::int32_t nmax) const
    {
        PerturbedCount result;
        Difference d;
        std::int32_t m = 0;
        for (std::int32_t n = 0; n < nmax; ++n) {
            const Complex80& z = m_ref.Z(m);
            const long double zr = z.real() + d.re;
            const long double zi = z.imag() + d.im;
            // The distance of the true z from (zr, zi).
            const long double bound = d.r + m_ref.ZError(m) + Ulp * (std::fabs(zr) + std::fabs(zi)) + 2 * Underflow;
            const long double q = zr * zr + zi * zi;
            if (!Inside(q, bound)) {
                result.count = n;
                result.decided = Outside(q, bound);
                return result;
            }
            if (m_ref.Length() < 2) {
                result.count = n;  // a reference that leaves at once has no step to follow
                return result;
            }
            if (m + 1 >= m_ref.Length() || ShouldRebase(zr, zi, d)) {
                Rebase(zr, zi, bound, d);
                m = 0;
                ++result.rebases;
            }
            const std::int32_t limit = std::min(nmax - n, m_ref.Length() - 1 - m);
            if (m_skipper.MayTake(m, limit, d.re, d.im, d.r)) {
                const auto taken = m_skipper.Take(m, limit, d.re, d.im, d.r);
                if (taken.length > 0) {
                    d = {taken.dr, taken.di, taken.r};
                    m += taken.length;
                    n += taken.length - 1;
                    result.skipped += taken.length;
                    continue;
                }
            }
            Step(m, Slope(zr, zi, q, bound), d);
            ++m;
        }
        result.count = nmax;
        result.decided = true;
        return result;
    }

private:
    // |z - Z_0| < |d|: a choice, so it needs no rounding care.
    [[nodiscard]] bool ShouldRebase(long double zr, long double zi, const Difference& d) const noexcept
    {
        const long double wr = zr - m_ref.Z(0).real();
        const long double wi = zi - m_ref.Z(0).imag();
        return wr * wr + wi * wi < d.re * d.re + d.im * d.im;
    }

    void Rebase(long double zr, long double zi, long double bound, Difference& d) const noexcept
    {
        d.re = zr - m_ref.Z(0).real();
        d.im = zi - m_ref.Z(0).imag();
        d.r = bound + m_ref.ZError(0) + Ulp * (std::fabs(d.re) + std::fabs(d.im)) + 2 * Underflow;
    }

    // An upper bound of |f'| over the disc of radius `bound` around z. d's
    // spread is f(Z + d) - f(Z + d') for d' within r of d, so f' bounds it
    // where the pixel's z is, however large Z and d are on their own. A
    // single power k z^(k-1) takes its largest modulus on the disc's far
    // edge; a sum of powers may cancel (z^2 - z^3 has f' = 0 at 2/3), so it
    // is bounded by |f'(z)| plus the disc's radius times a bound of |f''|.
    [[nodiscard]] long double Slope(long double zr, long double zi, long double q, long double bound) const noexcept
    {
        const long double modulus = std::sqrt(q);  // q is |z|^2 rounded upward
        const long double w = modulus + bound;
        long double slope = m_derivative[Degree - 1];
        for (int j = Degree - 2; j >= 0; --j)
            slope = slope * w + m_derivative[j];
        if (!m_cancels)
            return slope;
        // f'(z) = sum of k a_k z^(k-1), by Horner, and the rounding of it.
        long double pr = Degree * m_coefficient[Degree - 1];
        long double pi = 0;
        long double majorant = m_derivative[Degree - 1];
        for (int j = Degree - 2; j >= 0; --j) {
            const long double tr = pr * zr - pi * zi + (j + 1) * m_coefficient[j];
            const long double ti = pr * zi + pi * zr;
            pr = tr;
            pi = ti;
            majorant = majorant * modulus + m_derivative[j];
        }
        long double second = m_second[Degree - 1];
        for (int j = Degree - 2; j >= 1; --j)
            second = second * w + m_second[j];
        const long double tight =
            ModulusUp(pr, pi) + 6 * (Degree + 1) * Ulp * majorant + bound * second + 4 * Underflow;
        return tight < slope ? tight : slope;
    }

    // d := sum of B_j d^j + dc by Horner's rule, and its radius:
    //   r' = r S + sum of e_j (a + r)^j + rounding + dc's error,
    // with S the slope above, a = |d| and e_j the error of B_j. The rounding
    // is bounded with M(a) = sum of |B_j| a^j.
    void Step(std::int32_t m, long double slope, Difference& d) const noexcept
    {
        const long double dRe = d.re, dIm = d.im, r = d.r;
        const Complex80* b = m_ref.B(m);
        const long double* bAbs = m_ref.BAbs(m);
        const long double* bError = m_ref.BError(m);
        long double pr = b[Degree - 1].real();
        long double pi = b[Degree - 1].imag();
        for (int j = Degree - 2; j >= 0; --j) {
            const long double tr = pr * dRe - pi * dIm + b[j].real();
            const long double ti = pr * dIm + pi * dRe + b[j].imag();
            pr = tr;
            pi = ti;
        }
        // |d| enters only the coefficients' errors and the rounding: the
        // looser |re| + |im| serves there and spares a square root.
        const long double a = std::fabs(dRe) + std::fabs(dIm);
        const long double wide = a + r;
        long double value = bAbs[Degree - 1];  // M(a) / a
        long double coefficientError = bError[Degree - 1];
        for (int j = Degree - 2; j >= 0; --j) {
            value = value * a + bAbs[j];
            coefficientError = coefficientError * wide + bError[j];
        }
        coefficientError *= wide;
        const long double rounding = 6 * (Degree + 1) * Ulp * (value * a) + (4 * Degree + 4) * Underflow;
        d.r = r * slope + coefficientError + rounding + m_dcTerm;
        d.re = pr * dRe - pi * dIm + m_dcRe;
        d.im = pr * dIm + pi * dRe + m_dcIm;
    }

    const ReferenceOrbit& m_ref;
    Skipper m_skipper;
    long double m_dcRe, m_dcIm;
    long double m_dcTerm;                    // dc's own error and its share of the rounding
    long double m_coefficient[Degree] = {};  // a_k for k = 1 ... Degree
    long double m_derivative[Degree] = {};   // k |a_k|
    long double m_second[Degree] = {};       // k (k - 1) |a_k|
    bool m_cancels = false;                  // f has more than one power
};

// z^2 on its own: B_1 = 2Z is exact from the stored Z (its error is 2 eps),
// B_2 = 1, so the step needs no table and d' = (2Z + d) d + dc. The bound is
// the general one written out: slope 2 (|z| + R), coefficient error
// 2 eps (a + r), and the rounding of the ten operations, at most one ulp of
// |2Z + d| |d| for each of eight of them.
class SquareFollower {
public:
    SquareFollower(const ReferenceOrbit& reference, Complex80 dc, long double dcError, const SkipTable* skips)
        : m_ref(reference), m_skipper(skips, dc, dcError), m_dc(dc),
          m_dcTerm(dcError + 4 * Ulp * ModulusUp(dc.real(), dc.imag()))
    {}

    // Everything the loop changes is a local: the compiler may then keep it
    // in registers, where a member could alias the reference's values.
    PerturbedCount Run(std::int32_t nmax) const
    {
        const Complex80& z0 = m_ref.Z(0);
        return z0.real() == 0 && z0.imag() == 0 ? Loop<true>(nmax) : Loop<false>(nmax);
    }

private:
    // With Z_0 = 0 the rebasing test is |z| < |d|, and z0 needs no register.
    template <bool FromZero>
    PerturbedCount Loop(std::int32_t nmax) const
    {
        PerturbedCount result;
        const std::int32_t length = m_ref.Length();
        if (length < 2)
            return result;  // a reference that leaves at once has no step to follow
        const Complex80* orbit = &m_ref.Z(0);
        const long double dcRe = m_dc.real(), dcIm = m_dc.imag();
        long double dr = 0, di = 0, r = 0;
        std::int32_t m = 0;
        for (std::int32_t n = 0; n < nmax; ++n) {
            const long double Zr = orbit[m].real();
            const long double Zi = orbit[m].imag();
            const long double zr = Zr + dr;
            const long double zi = Zi + di;
            const long double q = zr * zr + zi * zi;
            // While |z|^2 < 4, |zr| + |zi| < 4: z's own rounding is below 4 ulp.
            const long double bound = r + m_ref.ZError(m) + InsideSlack;
            if (!Inside(q, bound)) {
                result.count = n;
                result.decided =
                    Outside(q, r + m_ref.ZError(m) + Ulp * (std::fabs(zr) + std::fabs(zi)) + 2 * Underflow);
                return result;
            }
            long double tr = Zr * 2;
            long double ti = Zi * 2;
            const bool rebase = FromZero ? q < dr * dr + di * di
                                         : (zr - orbit[0].real()) * (zr - orbit[0].real())
                                                   + (zi - orbit[0].imag()) * (zi - orbit[0].imag())
                                               < dr * dr + di * di;
            if (m + 1 >= length || rebase) {
                // Start the reference again: d := z - Z_0.
                dr = zr - orbit[0].real();
                di = zi - orbit[0].imag();
                r = bound + m_ref.ZError(0) + Ulp * (std::fabs(dr) + std::fabs(di)) + 2 * Underflow;
                tr = orbit[0].real() * 2;
                ti = orbit[0].imag() * 2;
                m = 0;
                ++result.rebases;
            }
            const std::int32_t limit = std::min(nmax - n, length - 1 - m);
            if (m_skipper.MayTake(m, limit, dr, di, r)) {
                const auto taken = m_skipper.Take(m, limit, dr, di, r);
                if (taken.length > 0) {
                    dr = taken.dr;
                    di = taken.di;
                    r = taken.r;
                    m += taken.length;
                    n += taken.length - 1;
                    result.skipped += taken.length;
                    continue;
                }
            }
            // r' = r 2 (|z| + R) + 2 eps (a + r) + 8 ulp (2 |z| + a) a + dc's term
            //    = r (2 |z| + 2 R + 2 eps) + a (2 eps + 8 ulp (2 |z| + a)) + dc's term.
            const long double twoS = 2 * std::sqrt(q);
            const long double twiceEps = 2 * m_ref.ZError(m);
            const long double a = std::fabs(dr) + std::fabs(di);
            r = r * (twoS + 2 * bound + twiceEps) + a * (twiceEps + 8 * Ulp * (twoS + a)) + m_constant;
            tr += dr;
            ti += di;
            const long double nr = tr * dr - ti * di + dcRe;
            const long double ni = tr * di + ti * dr + dcIm;
            dr = nr;
            di = ni;
            ++m;
        }
        result.count = nmax;
        result.decided = true;
        return result;
    }

    static constexpr long double InsideSlack = 4 * Ulp + 2 * Underflow;

    const ReferenceOrbit& m_ref;
    Skipper m_skipper;
    Complex80 m_dc;
    long double m_dcTerm;  // dc's own error and its share of the rounding
    long double m_constant = m_dcTerm + 8 * Underflow;
};

}  // namespace

PerturbedCount PerturbedEscapeCount(const ReferenceOrbit& reference, Complex80 dc, long double dcError,
                                    std::int32_t nmax, const SkipTable* skips)
{
    const RoundUpward upward;
    if (reference.Kind() == 2)
        return SquareFollower(reference, dc, dcError, skips).Run(nmax);
    switch (reference.Degree()) {
    case 2: return Follower<2>(reference, dc, dcError, skips).Run(nmax);
    case 3: return Follower<3>(reference, dc, dcError, skips).Run(nmax);
    case 4: return Follower<4>(reference, dc, dcError, skips).Run(nmax);
    case 5: return Follower<5>(reference, dc, dcError, skips).Run(nmax);
    case 6: return Follower<6>(reference, dc, dcError, skips).Run(nmax);
    default: return {};
    }
}

long double RoundedDifference(mpq_srcptr a, mpq_srcptr b, long double& error)
{
    MpRational d, back;
    MpReal rounded(64), distance(64);
    mpq_sub(d.get(), a, b);
    mpfr_set_q(rounded.get(), d.get(), MPFR_RNDN);
    const long double value = mpfr_get_ld(rounded.get(), MPFR_RNDN);
    // |exact - value|, rounded up: 64 bits hold a long double exactly.
    mpfr_set_ld(rounded.get(), value, MPFR_RNDN);
    mpfr_get_q(back.get(), rounded.get());
    mpq_sub(back.get(), d.get(), back.get());
    mpq_abs(back.get(), back.get());
    mpfr_set_q(distance.get(), back.get(), MPFR_RNDU);
    error = mpfr_get_ld(distance.get(), MPFR_RNDU);
    return value;
}

Complex80 OffsetFromReference(const ReferenceOrbit& reference, mpq_srcptr cre, mpq_srcptr cim, long double& error)
{
    long double errorRe = 0, errorIm = 0;
    const long double re = RoundedDifference(cre, reference.ReferenceRe(), errorRe);
    const long double im = RoundedDifference(cim, reference.ReferenceIm(), errorIm);
    MpReal sum(64);
    mpfr_set_ld(sum.get(), errorRe, MPFR_RNDU);
    MpReal other(64);
    mpfr_set_ld(other.get(), errorIm, MPFR_RNDU);
    mpfr_add(sum.get(), sum.get(), other.get(), MPFR_RNDU);
    error = mpfr_get_ld(sum.get(), MPFR_RNDU);
    return {re, im};
}

}  // namespace zorvix
