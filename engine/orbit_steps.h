// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps that follow an orbit for its colour, inlined where an orbit's
// kind is known: orbit_end.cpp, fast_escape_end.cpp, which runs them
// straight after the kernel for one pixel, and count_grid_measures.cpp, which
// runs them after a chunk's kernels. Internal to the engine.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/formula_kinds.h"
#include "engine/natural_log.h"
#include "engine/orbit_end.h"

namespace zorvix::orbit_steps {

template <typename T>
struct Complex {
    T re, im;
};

template <typename T>
[[gnu::always_inline]] inline Complex<T> Times(Complex<T> a, Complex<T> b) noexcept
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// f'(z) of a polynomial row, by Horner's rule over k a_k z^(k-1) from its
// highest power, known at compile time so that the loop unrolls. The leading
// term is real, so its product with z is two real products, and a zero
// coefficient adds nothing: either leaves f'(z) as the full complex steps
// give it but perhaps for the sign of a zero. Products, sums and squares of
// finite values turn such a zero into nothing but a zero, so |dz/dc| comes
// out the same, bit for bit.
template <std::uint8_t Kind, typename T>
[[gnu::always_inline]] inline Complex<T> PolynomialDerivative(Complex<T> z) noexcept
{
    constexpr FormulaRow row = FormulaOf(Kind);
    static_assert(row.degree >= 2);
    const T leading = static_cast<T>(row.degree) * static_cast<T>(row.coefficients[row.degree]);
    Complex<T> sum{leading * z.re, leading * z.im};
    if (row.coefficients[row.degree - 1] != 0)
        sum.re += static_cast<T>(row.degree - 1) * static_cast<T>(row.coefficients[row.degree - 1]);
    for (std::size_t k = row.degree - 2; k >= 1; --k) {
        sum = Times(sum, z);
        if (row.coefficients[k] != 0)
            sum.re += static_cast<T>(k) * static_cast<T>(row.coefficients[k]);
    }
    return sum;
}

// f'(z) = 2z - cos z for z^2 - sin z.
template <typename T>
Complex<T> SineDerivative(Complex<T> z) noexcept
{
    return {2 * z.re - std::cos(z.re) * std::cosh(z.im), 2 * z.im + std::sin(z.re) * std::sinh(z.im)};
}

template <std::uint8_t Kind, typename T>
[[gnu::always_inline]] inline Complex<T> Derivative(Complex<T> z) noexcept
{
    constexpr FormulaRow row = FormulaOf(Kind);
    if constexpr (row.mapClass == MapClass::Polynomial)
        return PolynomialDerivative<Kind>(z);
    else if constexpr (row.mapClass == MapClass::Transcendental)
        return SineDerivative(z);
    else
        return {0, 0};
}

[[gnu::always_inline]] inline bool Finite(double x, double y) noexcept
{
    constexpr double largest = std::numeric_limits<double>::max();
    return std::fabs(x) <= largest && std::fabs(y) <= largest;
}

// The steps of the orbit of c = a + ib from z = x + iy, while |z|^2 is
// below `limit` and at most `most`, in double; the number taken, with z
// left where they end. A step onto a value that is not finite as a double is
// not taken. Rather than looked for at every step, such a step is undone
// once the loop ends: x^2 + y^2 of such a value is not below the limit, so
// the loop ends right after it.
template <std::uint8_t Kind>
[[gnu::always_inline]] inline std::int32_t StepsInDouble(double& x, double& y, double a, double b, double limit,
                                                         std::int32_t most) noexcept
{
    double beforeX = x, beforeY = y;
    std::int32_t k = 0;
    for (; k < most && limit > x * x + y * y; ++k) {
        beforeX = x;
        beforeY = y;
        const double nx = Formula<Kind>::Re(x, y) + a;
        y = Formula<Kind>::Im(x, y) + b;
        x = nx;
    }
    if (k > 0 && !Finite(x, y)) {
        x = beforeX;
        y = beforeY;
        --k;
    }
    return k;
}

// The orbit from the end `e` on, as `more` says: in double, which is plenty
// for a colour and costs a fraction of 80-bit steps. The end itself, as the
// kernel left it, is where it starts, and what is returned where no step is
// taken; a step onto a value that is not finite as a double is not taken.
template <std::uint8_t Kind, bool WithDerivative>
[[gnu::always_inline]] inline OrbitEnd Continue(const OrbitEnd& e, Extended cre, Extended cim,
                                                Continuation more) noexcept
{
    double x = static_cast<double>(e.re), y = static_cast<double>(e.im);
    double dx = static_cast<double>(e.dre), dy = static_cast<double>(e.dim);
    const double a = static_cast<double>(cre), b = static_cast<double>(cim);
    const double limit = static_cast<double>(more.limit);
    std::int32_t k = 0;
    if constexpr (WithDerivative) {
        for (; k < more.steps && limit > x * x + y * y; ++k) {
            const double nx = Formula<Kind>::Re(x, y) + a;
            const double ny = Formula<Kind>::Im(x, y) + b;
            if (!Finite(nx, ny))
                break;
            const Complex<double> d = Times(Derivative<Kind>(Complex<double>{x, y}), Complex<double>{dx, dy});
            if (!Finite(d.re + 1, d.im))
                break;
            dx = d.re + 1;
            dy = d.im;
            x = nx;
            y = ny;
        }
    } else {
        k = StepsInDouble<Kind>(x, y, a, b, limit, more.steps);
    }
    if (k == 0)
        return e;
    return {x, y, e.steps + k, WithDerivative ? dx : 0, WithDerivative ? dy : 0};
}

template <std::uint8_t Kind, bool WithDerivative>
[[gnu::always_inline]] inline OrbitEnd Follow(const KernelInputs& in, Extended cre, Extended cim, std::int32_t count,
                                              Continuation more) noexcept
{
    // In locals, so that no struct is copied a step.
    Extended re = in.Xo, im = in.Yo, dre = 0, dim = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if constexpr (WithDerivative) {
            const Complex<Extended> d = Times(Derivative<Kind>(Complex<Extended>{re, im}), Complex<Extended>{dre, dim});
            dre = d.re + 1;
            dim = d.im;
        }
        const Extended nre = Formula<Kind>::Re(re, im) + cre;
        im = Formula<Kind>::Im(re, im) + cim;
        re = nre;
    }
    return Continue<Kind, WithDerivative>({re, im, std::max(count, 0), dre, dim}, cre, cim, more);
}

// log|x + iy| where x^2 + y^2 leaves the double range.
[[gnu::noinline]] inline double FarLogModulus(Extended x, Extended y) noexcept
{
    return static_cast<double>(std::log(std::hypot(x, y)));
}

// log|x + iy|, in double where x^2 + y^2 is a normal double.
[[gnu::always_inline]] inline double LogModulus(Extended x, Extended y) noexcept
{
    const double re = static_cast<double>(x), im = static_cast<double>(y);
    const double squared = re * re + im * im;
    if (std::isnormal(squared)) [[likely]]
        return NaturalLog(squared) / 2;
    return FarLogModulus(x, y);
}

// LogModulus of two ends at once, the same bit for bit.
[[gnu::always_inline]] inline std::array<double, 2> LogModulusOfPair(double x0, double y0, double x1,
                                                                     double y1) noexcept
{
    const double squared0 = x0 * x0 + y0 * y0, squared1 = x1 * x1 + y1 * y1;
    if (!std::isnormal(squared0) || !std::isnormal(squared1)) [[unlikely]]
        return {LogModulus(x0, y0), LogModulus(x1, y1)};
    const std::array<double, 2> logs = NaturalLogOfPair(squared0, squared1);
    return {logs[0] / 2, logs[1] / 2};
}

}  // namespace zorvix::orbit_steps
