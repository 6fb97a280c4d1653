// SPDX-License-Identifier: GPL-3.0-or-later
#include "deep/complex_ball.h"

namespace zorvix {

BallArithmetic::BallArithmetic(mpfr_prec_t precision)
    : m_precision(precision), m_t1(precision), m_t2(precision), m_t3(precision), m_t4(precision), m_r1(RadiusPrecision),
      m_r2(RadiusPrecision), m_r3(RadiusPrecision)
{}

// MPFR returns 0 exactly when a result needed no rounding; otherwise it is
// off by at most half an ulp, 2^(EXP - p - 1) for a result in [2^(EXP-1), 2^EXP).
void BallArithmetic::AddRounding(mpfr_ptr radius, mpfr_srcptr rounded)
{
    if (mpfr_zero_p(rounded))
        return;  // to nearest, only an exact zero rounds to zero
    const mpfr_exp_t halfUlp = mpfr_get_exp(rounded) - mpfr_get_prec(rounded) - 1;
    mpfr_set_ui_2exp(m_r3.get(), 1, halfUlp, MPFR_RNDU);
    mpfr_add(radius, radius, m_r3.get(), MPFR_RNDU);
}

void BallArithmetic::Set(ComplexBall& out, mpq_srcptr re, mpq_srcptr im)
{
    mpfr_set_zero(out.radius.get(), 1);
    if (mpfr_set_q(out.re.get(), re, MPFR_RNDN) != 0)
        AddRounding(out.radius.get(), out.re.get());
    if (mpfr_set_q(out.im.get(), im, MPFR_RNDN) != 0)
        AddRounding(out.radius.get(), out.im.get());
}

void BallArithmetic::ModulusUp(mpfr_ptr out, const ComplexBall& z)
{
    mpfr_hypot(out, z.re.get(), z.im.get(), MPFR_RNDU);
}

void BallArithmetic::Add(ComplexBall& out, const ComplexBall& a, const ComplexBall& b)
{
    mpfr_add(m_r1.get(), a.radius.get(), b.radius.get(), MPFR_RNDU);
    if (mpfr_add(out.re.get(), a.re.get(), b.re.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.re.get());
    if (mpfr_add(out.im.get(), a.im.get(), b.im.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.im.get());
    mpfr_set(out.radius.get(), m_r1.get(), MPFR_RNDU);
}

// |ab - a'b'| <= |a| rb + |b| ra + ra rb for a' within ra of a, b' within rb of b.
void BallArithmetic::Multiply(ComplexBall& out, const ComplexBall& a, const ComplexBall& b)
{
    ModulusUp(m_r1.get(), a);
    mpfr_mul(m_r1.get(), m_r1.get(), b.radius.get(), MPFR_RNDU);
    ModulusUp(m_r2.get(), b);
    mpfr_mul(m_r2.get(), m_r2.get(), a.radius.get(), MPFR_RNDU);
    mpfr_add(m_r1.get(), m_r1.get(), m_r2.get(), MPFR_RNDU);
    mpfr_mul(m_r2.get(), a.radius.get(), b.radius.get(), MPFR_RNDU);
    mpfr_add(m_r1.get(), m_r1.get(), m_r2.get(), MPFR_RNDU);

    if (mpfr_mul(m_t1.get(), a.re.get(), b.re.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), m_t1.get());
    if (mpfr_mul(m_t2.get(), a.im.get(), b.im.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), m_t2.get());
    if (mpfr_mul(m_t3.get(), a.re.get(), b.im.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), m_t3.get());
    if (mpfr_mul(m_t4.get(), a.im.get(), b.re.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), m_t4.get());
    if (mpfr_sub(out.re.get(), m_t1.get(), m_t2.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.re.get());
    if (mpfr_add(out.im.get(), m_t3.get(), m_t4.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.im.get());
    mpfr_set(out.radius.get(), m_r1.get(), MPFR_RNDU);
}

void BallArithmetic::Scale(ComplexBall& out, const ComplexBall& a, long k)
{
    mpfr_mul_ui(m_r1.get(), a.radius.get(), static_cast<unsigned long>(k < 0 ? -k : k), MPFR_RNDU);
    if (mpfr_mul_si(out.re.get(), a.re.get(), k, MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.re.get());
    if (mpfr_mul_si(out.im.get(), a.im.get(), k, MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.im.get());
    mpfr_set(out.radius.get(), m_r1.get(), MPFR_RNDU);
}

// With s the rounded |centre| and e the radius plus s's rounding, the true
// |z| lies in [s - e, s + e], so |z|^3 - s^3 is at most e (3 s^2 + 3 s e + e^2);
// the rounded s^2 and s^3 add their own errors, the first multiplied by s.
void BallArithmetic::SubtractCubedModulus(ComplexBall& out, const ComplexBall& a, const ComplexBall& of)
{
    mpfr_set(m_r1.get(), of.radius.get(), MPFR_RNDU);
    if (mpfr_hypot(m_t1.get(), of.re.get(), of.im.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), m_t1.get());
    // m_r1 = e; m_r2 = s rounded up.
    mpfr_set(m_r2.get(), m_t1.get(), MPFR_RNDU);
    // Spread: e * (3 s^2 + 3 s e + e^2) = e * ((3 s + 3 e) * s + e^2), every step up.
    MpReal& spread = m_t4;  // reuses the scratch at the centre's precision only as a radius
    mpfr_add(spread.get(), m_r2.get(), m_r1.get(), MPFR_RNDU);
    mpfr_mul_ui(spread.get(), spread.get(), 3, MPFR_RNDU);
    mpfr_mul(spread.get(), spread.get(), m_r2.get(), MPFR_RNDU);
    mpfr_sqr(m_r3.get(), m_r1.get(), MPFR_RNDU);
    mpfr_add(spread.get(), spread.get(), m_r3.get(), MPFR_RNDU);
    mpfr_mul(spread.get(), spread.get(), m_r1.get(), MPFR_RNDU);
    mpfr_add(m_r1.get(), a.radius.get(), spread.get(), MPFR_RNDU);

    // s^2, then s^3; the error of s^2 is multiplied by s.
    mpfr_set_zero(spread.get(), 1);
    if (mpfr_sqr(m_t2.get(), m_t1.get(), MPFR_RNDN) != 0)
        AddRounding(spread.get(), m_t2.get());
    mpfr_mul(spread.get(), spread.get(), m_r2.get(), MPFR_RNDU);
    if (mpfr_mul(m_t3.get(), m_t2.get(), m_t1.get(), MPFR_RNDN) != 0)
        AddRounding(spread.get(), m_t3.get());
    mpfr_add(m_r1.get(), m_r1.get(), spread.get(), MPFR_RNDU);

    if (mpfr_sub(out.re.get(), a.re.get(), m_t3.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.re.get());
    if (&out != &a)
        mpfr_set(out.im.get(), a.im.get(), MPFR_RNDN);
    mpfr_set(out.radius.get(), m_r1.get(), MPFR_RNDU);
}

// sin(x + iy) = sin x cosh y + i cos x sinh y. MPFR rounds each function
// correctly, so each is within half an ulp; |sin x| and |cos x| are at most 1.
// Over the disc, |sin z - sin z'| <= r max|cos| <= r cosh(|y| + r).
void BallArithmetic::SubtractSine(ComplexBall& out, const ComplexBall& a, const ComplexBall& of)
{
    MpReal& sinX = m_t1;
    MpReal& coshY = m_t2;
    MpReal& cosX = m_t3;
    MpReal& sinhY = m_t4;
    // m_r1: the error of the centre's sine; m_r2: scratch.
    mpfr_set_zero(m_r1.get(), 1);
    const bool sinRounded = mpfr_sin(sinX.get(), of.re.get(), MPFR_RNDN) != 0;
    const bool coshRounded = mpfr_cosh(coshY.get(), of.im.get(), MPFR_RNDN) != 0;
    const bool cosRounded = mpfr_cos(cosX.get(), of.re.get(), MPFR_RNDN) != 0;
    const bool sinhRounded = mpfr_sinh(sinhY.get(), of.im.get(), MPFR_RNDN) != 0;
    // Real part: err(sin x) |cosh y| + 1 * err(cosh y) + rounding of the product.
    if (sinRounded) {
        mpfr_set_zero(m_r2.get(), 1);
        AddRounding(m_r2.get(), sinX.get());
        mpfr_mul(m_r2.get(), m_r2.get(), coshY.get(), MPFR_RNDU);  // cosh >= 1 > 0
        mpfr_add(m_r1.get(), m_r1.get(), m_r2.get(), MPFR_RNDU);
    }
    if (coshRounded)
        AddRounding(m_r1.get(), coshY.get());
    // Imaginary part: err(cos x) |sinh y| + 1 * err(sinh y).
    if (cosRounded) {
        mpfr_set_zero(m_r2.get(), 1);
        AddRounding(m_r2.get(), cosX.get());
        mpfr_mul(m_r2.get(), m_r2.get(), sinhY.get(), MPFR_RNDU);
        mpfr_abs(m_r2.get(), m_r2.get(), MPFR_RNDU);
        mpfr_add(m_r1.get(), m_r1.get(), m_r2.get(), MPFR_RNDU);
    }
    if (sinhRounded)
        AddRounding(m_r1.get(), sinhY.get());
    if (mpfr_mul(sinX.get(), sinX.get(), coshY.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), sinX.get());
    if (mpfr_mul(cosX.get(), cosX.get(), sinhY.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), cosX.get());
    // The disc's own spread.
    mpfr_abs(m_r2.get(), of.im.get(), MPFR_RNDU);
    mpfr_add(m_r2.get(), m_r2.get(), of.radius.get(), MPFR_RNDU);
    mpfr_cosh(m_r2.get(), m_r2.get(), MPFR_RNDU);
    mpfr_mul(m_r2.get(), m_r2.get(), of.radius.get(), MPFR_RNDU);
    mpfr_add(m_r1.get(), m_r1.get(), m_r2.get(), MPFR_RNDU);
    mpfr_add(m_r1.get(), m_r1.get(), a.radius.get(), MPFR_RNDU);

    if (mpfr_sub(out.re.get(), a.re.get(), sinX.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.re.get());
    if (mpfr_sub(out.im.get(), a.im.get(), cosX.get(), MPFR_RNDN) != 0)
        AddRounding(m_r1.get(), out.im.get());
    mpfr_set(out.radius.get(), m_r1.get(), MPFR_RNDU);
}

// The modulus bounds are rounded outwards before the radius moves them
// further: first in 64 bits, which decide almost every step, then at the
// centre's precision.
EscapeSide BallArithmetic::Side(const ComplexBall& z)
{
    mpfr_hypot(m_r1.get(), z.re.get(), z.im.get(), MPFR_RNDU);
    mpfr_add(m_r1.get(), m_r1.get(), z.radius.get(), MPFR_RNDU);
    if (mpfr_cmp_ui(m_r1.get(), 2) < 0)
        return EscapeSide::Inside;
    mpfr_hypot(m_r1.get(), z.re.get(), z.im.get(), MPFR_RNDD);
    mpfr_sub(m_r1.get(), m_r1.get(), z.radius.get(), MPFR_RNDD);
    if (mpfr_cmp_ui(m_r1.get(), 2) >= 0)
        return EscapeSide::Outside;
    mpfr_hypot(m_t1.get(), z.re.get(), z.im.get(), MPFR_RNDD);
    mpfr_sub(m_t1.get(), m_t1.get(), z.radius.get(), MPFR_RNDD);
    if (mpfr_cmp_ui(m_t1.get(), 2) >= 0)
        return EscapeSide::Outside;
    mpfr_hypot(m_t1.get(), z.re.get(), z.im.get(), MPFR_RNDU);
    mpfr_add(m_t1.get(), m_t1.get(), z.radius.get(), MPFR_RNDU);
    if (mpfr_cmp_ui(m_t1.get(), 2) < 0)
        return EscapeSide::Inside;
    return EscapeSide::Both;
}

}  // namespace zorvix
