// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps that follow an orbit for its colour, inlined where an orbit's
// kind is known: orbit_end.cpp, and fast_escape_end.cpp, which runs them
// straight after the kernel. Internal to the engine.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/formula_kinds.h"
#include "engine/orbit_end.h"

namespace zorvix::orbit_steps {

struct Complex {
    Extended re, im;
};

[[gnu::always_inline]] inline Complex Times(Complex a, Complex b) noexcept
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// f'(z) of a polynomial row, by Horner's rule over k a_k z^(k-1) from its
// highest power, known at compile time so that the loop unrolls.
template <std::uint8_t Kind>
[[gnu::always_inline]] inline Complex PolynomialDerivative(Complex z) noexcept
{
    constexpr FormulaRow row = FormulaOf(Kind);
    Complex sum{static_cast<Extended>(row.degree) * row.coefficients[row.degree], 0};
    for (std::size_t k = row.degree - 1; k >= 1; --k) {
        sum = Times(sum, z);
        sum.re += static_cast<Extended>(k) * row.coefficients[k];
    }
    return sum;
}

// f'(z) = 2z - cos z for z^2 - sin z.
inline Complex SineDerivative(Complex z) noexcept
{
    return {2 * z.re - std::cos(z.re) * std::cosh(z.im), 2 * z.im + std::sin(z.re) * std::sinh(z.im)};
}

template <std::uint8_t Kind>
[[gnu::always_inline]] inline Complex Derivative(Complex z) noexcept
{
    constexpr FormulaRow row = FormulaOf(Kind);
    if constexpr (row.mapClass == MapClass::Polynomial)
        return PolynomialDerivative<Kind>(z);
    else if constexpr (row.mapClass == MapClass::Transcendental)
        return SineDerivative(z);
    else
        return {0, 0};
}

// One step of the kernel's, and dz/dc beside it when asked for.
template <std::uint8_t Kind, bool WithDerivative>
[[gnu::always_inline]] inline OrbitEnd Step(const OrbitEnd& e, Extended cre, Extended cim) noexcept
{
    OrbitEnd next = e;
    next.re = Formula<Kind>::Re(e.re, e.im) + cre;
    next.im = Formula<Kind>::Im(e.re, e.im) + cim;
    ++next.steps;
    if constexpr (WithDerivative) {
        const Complex d = Times(Derivative<Kind>({e.re, e.im}), {e.dre, e.dim});
        next.dre = d.re + 1;
        next.dim = d.im;
    }
    return next;
}

constexpr Extended MaxFinite = std::numeric_limits<Extended>::max();

inline bool Finite(const OrbitEnd& e) noexcept
{
    return std::isfinite(e.re) && std::isfinite(e.im) && std::isfinite(e.dre) && std::isfinite(e.dim);
}

template <std::uint8_t Kind, bool WithDerivative>
[[gnu::always_inline]] inline OrbitEnd Continue(OrbitEnd e, Extended cre, Extended cim, Continuation more) noexcept
{
    if constexpr (!WithDerivative) {
        // z alone, in locals: the x87 stack holds it with no struct to copy.
        Extended re = e.re, im = e.im;
        std::int32_t k = 0;
        for (; k < more.steps && more.limit > re * re + im * im; ++k) {
            const Extended nre = Formula<Kind>::Re(re, im) + cre;
            const Extended nim = Formula<Kind>::Im(re, im) + cim;
            if (!(std::fabs(nre) <= MaxFinite && std::fabs(nim) <= MaxFinite))
                break;  // not finite
            re = nre;
            im = nim;
        }
        return {re, im, e.steps + k, 0, 0};
    } else {
        for (std::int32_t k = 0; k < more.steps && more.limit > e.re * e.re + e.im * e.im; ++k) {
            const OrbitEnd next = Step<Kind, WithDerivative>(e, cre, cim);
            if (!Finite(next))
                break;
            e = next;
        }
        return e;
    }
}

template <std::uint8_t Kind, bool WithDerivative>
[[gnu::always_inline]] inline OrbitEnd Follow(const KernelInputs& in, Extended cre, Extended cim, std::int32_t count,
                                              Continuation more) noexcept
{
    // In locals, as Step would take them, so that no struct is copied a step.
    Extended re = in.Xo, im = in.Yo, dre = 0, dim = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if constexpr (WithDerivative) {
            const Complex d = Times(Derivative<Kind>({re, im}), {dre, dim});
            dre = d.re + 1;
            dim = d.im;
        }
        const Extended nre = Formula<Kind>::Re(re, im) + cre;
        im = Formula<Kind>::Im(re, im) + cim;
        re = nre;
    }
    return Continue<Kind, WithDerivative>({re, im, std::max(count, 0), dre, dim}, cre, cim, more);
}

// log|x + iy|, in double where x^2 + y^2 is a normal double.
inline double LogModulus(Extended x, Extended y) noexcept
{
    const double re = static_cast<double>(x), im = static_cast<double>(y);
    const double squared = re * re + im * im;
    if (std::isnormal(squared))
        return std::log(squared) / 2;
    return static_cast<double>(std::log(std::hypot(x, y)));
}

}  // namespace zorvix::orbit_steps
