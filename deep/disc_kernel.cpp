// SPDX-License-Identifier: GPL-3.0-or-later
#include "deep/disc_kernel.h"

#include "deep/complex_ball.h"
#include "engine/formula_table.h"

namespace zorvix {
namespace {

// One step of the exact map, z := f(z) + c, in discs.
class DiscStep {
public:
    DiscStep(std::uint8_t kind, BallArithmetic& arithmetic)
        : m_row(FormulaOf(kind)), m_arithmetic(arithmetic), m_power(arithmetic.Precision()),
          m_next(arithmetic.Precision()), m_term(arithmetic.Precision()), m_sum(arithmetic.Precision())
    {}

    void Step(ComplexBall& z, const ComplexBall& c)
    {
        switch (m_row.mapClass) {
        case MapClass::Polynomial: Polynomial(z); break;
        case MapClass::NotHolomorphic:  // z^d - |z|^3, with d the row's degree of the power
            Power(z, m_row.kind == 8 ? 2 : 3);
            m_arithmetic.SubtractCubedModulus(m_sum, m_power, z);
            break;
        case MapClass::Transcendental:  // z^2 - sin z
            Power(z, 2);
            m_arithmetic.SubtractSine(m_sum, m_power, z);
            break;
        }
        m_arithmetic.Add(z, m_sum, c);
    }

private:
    // m_power = z^k for k >= 1.
    void Power(const ComplexBall& z, int k)
    {
        m_power = z;
        for (int j = 1; j < k; ++j) {
            m_arithmetic.Multiply(m_next, m_power, z);
            swap(m_power, m_next);
        }
    }

    // m_sum = sum of coefficients[k] z^k, by powers.
    void Polynomial(const ComplexBall& z)
    {
        mpfr_set_zero(m_sum.re.get(), 1);
        mpfr_set_zero(m_sum.im.get(), 1);
        mpfr_set_zero(m_sum.radius.get(), 1);
        m_power = z;
        for (std::size_t k = 1; k < m_row.coefficients.size(); ++k) {
            if (k > 1) {
                m_arithmetic.Multiply(m_next, m_power, z);
                swap(m_power, m_next);
            }
            const long a = m_row.coefficients[k];
            if (a == 0)
                continue;
            m_arithmetic.Scale(m_term, m_power, a);
            m_arithmetic.Add(m_sum, m_sum, m_term);
            if (LastTerm(k))
                return;
        }
    }

    [[nodiscard]] bool LastTerm(std::size_t k) const noexcept
    {
        for (std::size_t j = k + 1; j < m_row.coefficients.size(); ++j)
            if (m_row.coefficients[j] != 0)
                return false;
        return true;
    }

    const FormulaRow& m_row;
    BallArithmetic& m_arithmetic;
    ComplexBall m_power, m_next, m_term, m_sum;
};

}  // namespace

CertifiedCount DiscCount(const ExactOrbitInputs& in, mpfr_prec_t precision)
{
    BallArithmetic arithmetic(precision);
    ComplexBall z(precision);
    ComplexBall c(precision);
    arithmetic.Set(z, in.z0re.get(), in.z0im.get());
    arithmetic.Set(c, in.cre.get(), in.cim.get());
    DiscStep step(in.kind, arithmetic);
    // An exact orbit (every disc of radius 0: each operation was exact, as for
    // a Gaussian-integer c) that meets an earlier value again is a cycle and
    // never escapes. The value kept is the one at the last power of two (Brent).
    MpReal savedRe(precision), savedIm(precision);
    std::int32_t saveAt = 1;
    mpfr_clear_flags();
    for (std::int32_t n = 0; n < in.nmax; ++n) {
        switch (arithmetic.Side(z)) {
        case EscapeSide::Outside: return {n, true, precision};
        case EscapeSide::Both: return {n, false, precision};
        case EscapeSide::Inside: break;
        }
        if (mpfr_zero_p(z.radius.get()) && n > 0) {
            if (mpfr_equal_p(z.re.get(), savedRe.get()) && mpfr_equal_p(z.im.get(), savedIm.get()))
                return {in.nmax, true, precision};
            if (n == saveAt) {
                mpfr_set(savedRe.get(), z.re.get(), MPFR_RNDN);
                mpfr_set(savedIm.get(), z.im.get(), MPFR_RNDN);
                saveAt *= 2;
            }
        }
        step.Step(z, c);
        // Beyond MPFR's exponent range a result is no longer within half an ulp.
        if (mpfr_underflow_p() || mpfr_overflow_p() || mpfr_nanflag_p())
            return {n + 1, false, precision};
    }
    return {in.nmax, true, precision};
}

CertifiedCount DiscCountEscalating(const ExactOrbitInputs& in, mpfr_prec_t precision, mpfr_prec_t maxPrecision)
{
    CertifiedCount result = DiscCount(in, precision);
    while (!result.decided && precision * 2 <= maxPrecision) {
        precision *= 2;
        result = DiscCount(in, precision);
    }
    return result;
}

}  // namespace zorvix
