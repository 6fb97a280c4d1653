// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Complex discs: an MPFR centre and a radius such that the true value lies
// in the closed disc. Every operation adds to the radius both the spread of
// its inputs' discs and the rounding of its own centre (at most half an ulp
// of each rounded result), so a disc stays true whatever the precision; only
// its size depends on it. Radii are 64-bit MPFR numbers rounded up, so they
// neither underflow nor lose their meaning at any depth.

#include <cstdint>

#include "deep/mp.h"

namespace zorvix {

// Radii carry this many bits: enough that rounding them up costs nothing.
inline constexpr mpfr_prec_t RadiusPrecision = 64;

struct ComplexBall {
    explicit ComplexBall(mpfr_prec_t precision) : re(precision), im(precision), radius(RadiusPrecision)
    {
        mpfr_set_zero(radius.get(), 1);
    }
    MpReal re;
    MpReal im;
    MpReal radius;
    friend void swap(ComplexBall& a, ComplexBall& b) noexcept
    {
        swap(a.re, b.re);
        swap(a.im, b.im);
        swap(a.radius, b.radius);
    }
};

// Where a disc lies against |z|^2 = 4.
enum class EscapeSide : std::uint8_t {
    Inside,   // |z|^2 < 4 everywhere in the disc
    Outside,  // |z|^2 >= 4 everywhere in the disc
    Both,     // the disc meets the circle: no decision at this precision
};

// The operations, with scratch values of their own so that a step allocates nothing.
class BallArithmetic {
public:
    explicit BallArithmetic(mpfr_prec_t precision);

    [[nodiscard]] mpfr_prec_t Precision() const noexcept { return m_precision; }

    // out = the disc of the exact rational value re + i im.
    void Set(ComplexBall& out, mpq_srcptr re, mpq_srcptr im);
    // out = a + b; out may be a or b.
    void Add(ComplexBall& out, const ComplexBall& a, const ComplexBall& b);
    // out = a * b; out must be neither.
    void Multiply(ComplexBall& out, const ComplexBall& a, const ComplexBall& b);
    // out = k * a for a small integer k; out may be a.
    void Scale(ComplexBall& out, const ComplexBall& a, long k);
    // out = a - (real) |a|^3; out may be a.
    void SubtractCubedModulus(ComplexBall& out, const ComplexBall& a, const ComplexBall& of);
    // out = a - sin(of); out may be a, not of.
    void SubtractSine(ComplexBall& out, const ComplexBall& a, const ComplexBall& of);

    [[nodiscard]] EscapeSide Side(const ComplexBall& z);
    // An upper bound of |centre|.
    void ModulusUp(mpfr_ptr out, const ComplexBall& z);

private:
    // radius += half an ulp of `rounded`, the result of one operation to nearest.
    void AddRounding(mpfr_ptr radius, mpfr_srcptr rounded);

    mpfr_prec_t m_precision;
    MpReal m_t1, m_t2, m_t3, m_t4;  // at the centre's precision
    MpReal m_r1, m_r2, m_r3;        // radii
};

}  // namespace zorvix
