// SPDX-License-Identifier: GPL-3.0-or-later
#include "deep/reference_orbit.h"

#include "deep/complex_ball.h"
#include "engine/formula_table.h"

namespace zorvix {
namespace {

int DegreeOf(const FormulaRow& row)
{
    int degree = 0;
    for (std::size_t k = 0; k < row.coefficients.size(); ++k)
        if (row.coefficients[k] != 0)
            degree = static_cast<int>(k);
    return degree;
}

long Binomial(int n, int k)
{
    long b = 1;
    for (int j = 1; j <= k; ++j)
        b = b * (n - k + j) / j;
    return b;
}

// A disc rounded to long double: the value, and an upper bound of its
// distance from the disc's true value (the radius plus the rounding).
class Rounder {
public:
    Rounder() : m_t(RadiusPrecision), m_e(RadiusPrecision), m_re(64), m_im(64) {}

    Complex80 Round(const ComplexBall& ball, long double& error)
    {
        const long double re = mpfr_get_ld(ball.re.get(), MPFR_RNDN);
        const long double im = mpfr_get_ld(ball.im.get(), MPFR_RNDN);
        mpfr_set(m_e.get(), ball.radius.get(), MPFR_RNDU);
        AddDistance(ball.re.get(), re);
        AddDistance(ball.im.get(), im);
        error = mpfr_get_ld(m_e.get(), MPFR_RNDU);
        return {re, im};
    }

    // An upper bound of |value|, as long double.
    long double ModulusUp(const Complex80& value)
    {
        mpfr_set_ld(m_re.get(), value.real(), MPFR_RNDN);  // exact: 64 bits hold a long double
        mpfr_set_ld(m_im.get(), value.imag(), MPFR_RNDN);
        mpfr_hypot(m_t.get(), m_re.get(), m_im.get(), MPFR_RNDU);
        return mpfr_get_ld(m_t.get(), MPFR_RNDU);
    }

private:
    void AddDistance(mpfr_srcptr exact, long double rounded)
    {
        mpfr_set_ld(m_t.get(), rounded, MPFR_RNDN);
        mpfr_sub(m_t.get(), exact, m_t.get(), MPFR_RNDU);
        mpfr_abs(m_t.get(), m_t.get(), MPFR_RNDU);
        mpfr_add(m_e.get(), m_e.get(), m_t.get(), MPFR_RNDU);
    }

    MpReal m_t, m_e;
    MpReal m_re, m_im;  // a long double's parts, exactly
};

// The disc's radius is small next to the rounding to long double, so that
// the reference's error stays relative to |Z|.
bool Precise(const ComplexBall& z)
{
    if (mpfr_zero_p(z.radius.get()))
        return true;
    MpReal limit(RadiusPrecision);
    mpfr_hypot(limit.get(), z.re.get(), z.im.get(), MPFR_RNDD);
    mpfr_mul_2si(limit.get(), limit.get(), -66, MPFR_RNDD);
    return mpfr_cmp(z.radius.get(), limit.get()) <= 0 || mpfr_get_exp(z.radius.get()) < -16000;
}

}  // namespace

ReferenceOrbit::ReferenceOrbit(std::uint8_t kind, mpq_srcptr z0re, mpq_srcptr z0im, mpq_srcptr cre, mpq_srcptr cim,
                               std::int32_t nmax, mpfr_prec_t precision, mpfr_prec_t maxPrecision, const StopFlag* stop,
                               const std::function<void(std::int64_t)>& progress)
    : m_kind(kind), m_degree(DegreeOf(FormulaOf(kind))), m_stop(stop)
{
    nmax = std::min(nmax, MaxReferenceLength - 1);
    while (!Compute(z0re, z0im, cre, cim, nmax, precision, precision * 2 > maxPrecision, progress))
        precision *= 2;
    m_precision = precision;
}

bool ReferenceOrbit::Compute(mpq_srcptr z0re, mpq_srcptr z0im, mpq_srcptr cre, mpq_srcptr cim, std::int32_t nmax,
                             mpfr_prec_t precision, bool last, const std::function<void(std::int64_t)>& progress)
{
    const bool tables = m_kind != 2;
    m_z.clear();
    m_zError.clear();
    m_b.clear();
    m_bAbs.clear();
    m_bError.clear();
    const FormulaRow& row = FormulaOf(m_kind);
    BallArithmetic arithmetic(precision);
    ComplexBall z(precision), c(precision), term(precision), sum(precision);
    // The reference point is the centre rounded: a binary fraction, exact from here on.
    mpfr_set_q(c.re.get(), cre, MPFR_RNDN);
    mpfr_set_q(c.im.get(), cim, MPFR_RNDN);
    mpfr_get_q(m_cre.get(), c.re.get());
    mpfr_get_q(m_cim.get(), c.im.get());
    arithmetic.Set(z, z0re, z0im);

    std::vector<ComplexBall> powers;  // Z^0 ... Z^degree
    for (int k = 0; k <= m_degree; ++k)
        powers.emplace_back(precision);
    mpfr_set_ui(powers[0].re.get(), 1, MPFR_RNDN);
    mpfr_set_zero(powers[0].im.get(), 1);
    std::vector<ComplexBall> taylor;  // B_0 (unused) ... B_degree at the centre
    std::vector<MpReal> bAbs;         // upper bounds of their moduli
    for (int k = 0; k <= m_degree; ++k) {
        taylor.emplace_back(precision);
        bAbs.emplace_back(RadiusPrecision);
    }
    MpReal r(RadiusPrecision), spread(RadiusPrecision), part(RadiusPrecision);
    Rounder rounder;
    for (std::int32_t n = 0; n <= nmax; ++n) {
        if (n % 256 == 0 && StopAsked(m_stop)) {
            m_stopped = true;
            return true;
        }
        if (n % 4096 == 0 && progress)
            progress(n);
        if (!Precise(z) && !last)
            return false;
        long double error = 0;
        m_z.push_back(rounder.Round(z, error));
        m_zError.push_back(error);
        // At the last precision the orbit ends where it stops being precise:
        // pixels start it again from there.
        if (n == nmax || !Precise(z) || arithmetic.Side(z) != EscapeSide::Inside)
            break;
        // Powers and Taylor coefficients at the centre taken as exact: their
        // discs hold only rounding. The centre's own error r then enters
        // through the Taylor form, |f(Z) - f(z)| <= sum of |B_j(z)| r^j, which
        // keeps every cancellation of f' (a majorant of f' would not).
        mpfr_set(r.get(), z.radius.get(), MPFR_RNDU);
        mpfr_set_zero(z.radius.get(), 1);
        powers[1] = z;
        for (int k = 2; k <= m_degree; ++k)
            arithmetic.Multiply(powers[static_cast<std::size_t>(k)], powers[static_cast<std::size_t>(k - 1)], z);
        std::vector<ComplexBall>& b = taylor;
        for (int j = 1; j <= m_degree; ++j) {
            ComplexBall& bj = b[static_cast<std::size_t>(j)];
            mpfr_set_zero(bj.re.get(), 1);
            mpfr_set_zero(bj.im.get(), 1);
            mpfr_set_zero(bj.radius.get(), 1);
            for (int k = j; k <= m_degree; ++k) {
                const long a = row.coefficients[static_cast<std::size_t>(k)];
                if (a == 0)
                    continue;
                arithmetic.Scale(term, powers[static_cast<std::size_t>(k - j)], a * Binomial(k, j));
                arithmetic.Add(bj, bj, term);
            }
            arithmetic.ModulusUp(bAbs[static_cast<std::size_t>(j)].get(), bj);
            mpfr_add(bAbs[static_cast<std::size_t>(j)].get(), bAbs[static_cast<std::size_t>(j)].get(), bj.radius.get(),
                     MPFR_RNDU);
        }
        // B_j(Z) - B_j(z) is at most sum over i >= 1 of C(j + i, i) |B_(j+i)(z)| r^i.
        for (int j = 1; j <= m_degree; ++j) {
            ComplexBall& bj = b[static_cast<std::size_t>(j)];
            mpfr_set_zero(spread.get(), 1);
            for (int i = m_degree - j; i >= 1; --i) {
                mpfr_mul_ui(part.get(), bAbs[static_cast<std::size_t>(j + i)].get(),
                            static_cast<unsigned long>(Binomial(j + i, i)), MPFR_RNDU);
                mpfr_add(spread.get(), spread.get(), part.get(), MPFR_RNDU);
                mpfr_mul(spread.get(), spread.get(), r.get(), MPFR_RNDU);
            }
            mpfr_add(bj.radius.get(), bj.radius.get(), spread.get(), MPFR_RNDU);
            if (tables) {
                m_b.push_back(rounder.Round(bj, error));
                m_bError.push_back(error);
                m_bAbs.push_back(rounder.ModulusUp(m_b.back()));
            }
        }
        // The spread of f over the centre's disc: sum of |B_j(z)| r^j, by Horner.
        mpfr_set_zero(spread.get(), 1);
        for (int j = m_degree; j >= 1; --j) {
            mpfr_add(spread.get(), spread.get(), bAbs[static_cast<std::size_t>(j)].get(), MPFR_RNDU);
            mpfr_mul(spread.get(), spread.get(), r.get(), MPFR_RNDU);
        }
        // z := f(z) + c = sum of a_k z^k + c, with the spread added to its disc.
        mpfr_set_zero(sum.re.get(), 1);
        mpfr_set_zero(sum.im.get(), 1);
        mpfr_set(sum.radius.get(), spread.get(), MPFR_RNDU);
        for (int k = 1; k <= m_degree; ++k) {
            const long a = row.coefficients[static_cast<std::size_t>(k)];
            if (a == 0)
                continue;
            arithmetic.Scale(term, powers[static_cast<std::size_t>(k)], a);
            arithmetic.Add(sum, sum, term);
        }
        arithmetic.Add(z, sum, c);
    }
    return true;
}

}  // namespace zorvix
