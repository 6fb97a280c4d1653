// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The nine iteration formulas as compile-time kinds, so that a kernel can
// inline the one it iterates. MapRe and MapIm dispatch to these very
// expressions, so every path evaluates the same operations in the same order:
// products left to right with the constant first, sums left to right, nothing
// narrowed in between (and the build never contracts into fused operations).

#include <cmath>
#include <utility>

#include "engine/formula_table.h"

namespace zorvix {

// Each formula in any floating type T: the kernels use Extended; the
// colourings follow an orbit past its escape in double.
template <std::uint8_t Kind>
struct Formula;

template <>
struct Formula<2> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return x * x - y * y;
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return T(2) * x * y;
    }
};

template <>
struct Formula<3> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return x * x * x - T(3) * x * y * y;
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return T(3) * x * x * y - y * y * y;
    }
};

template <>
struct Formula<4> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return (x * x * x * x - T(6) * x * x * y * y) + y * y * y * y;
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return T(4) * x * x * x * y - T(4) * x * y * y * y;
    }
};

template <>
struct Formula<5> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return (x * x * x * x * x - T(10) * x * x * x * y * y) + T(5) * x * y * y * y * y;
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return (T(5) * x * x * x * x * y - T(10) * x * x * y * y * y) + y * y * y * y * y;
    }
};

template <>
struct Formula<6> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return ((x * x * x * x * x * x - T(15) * x * x * x * x * y * y) + T(15) * x * x * y * y * y * y)
               - y * y * y * y * y * y;
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return (T(6) * x * x * x * x * x * y - T(20) * x * x * x * y * y * y) + T(6) * x * y * y * y * y * y;
    }
};

template <>
struct Formula<7> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return (x * x - y * y) - (x * x * x - T(3) * x * y * y);
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return T(2) * x * y - (T(3) * x * x * y - y * y * y);
    }
};

// |z|^3 = sqrt(r) * r with r = x*x + y*y, subtracted from the real part only.
template <>
struct Formula<8> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return (x * x - y * y) - std::sqrt(x * x + y * y) * (x * x + y * y);
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return T(2) * x * y;
    }
};

template <>
struct Formula<9> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return (x * x * x - T(3) * x * y * y) - std::sqrt(x * x + y * y) * (x * x + y * y);
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return T(3) * x * x * y - y * y * y;
    }
};

// The subtracted terms are the real and imaginary parts of sin z.
template <>
struct Formula<10> {
    template <typename T>
    static T Re(T x, T y) noexcept
    {
        return (x * x - y * y) - std::sin(x) * std::cosh(y);
    }
    template <typename T>
    static T Im(T x, T y) noexcept
    {
        return T(2) * x * y - std::cos(x) * std::sinh(y);
    }
};

// |f'(z)|^2 of z^d and z^2 - z^3, the polynomial formulas with disc traps, in
// any arithmetic: where its product along a period is not below 1, no disc
// carried around that period can contract.
template <std::uint8_t Kind, typename T>
[[nodiscard]] T SquaredDerivative(T x, T y) noexcept
{
    constexpr FormulaRow row = FormulaOf(Kind);
    if constexpr (row.coefficients == decltype(row.coefficients){0, 0, 1, -1}) {
        // z^2 - z^3: f'(z) = 2z - 3z^2
        const T re = 2 * x - 3 * (x * x - y * y);
        const T im = 2 * y - 6 * x * y;
        return re * re + im * im;
    } else {
        // z^d: |f'(z)|^2 = d^2 |z|^(2d - 2)
        static_assert(row.mapClass == MapClass::Polynomial && row.coefficients[row.degree] == 1,
                      "a polynomial formula with a disc trap is z^d or z^2 - z^3");
        const T m = x * x + y * y;
        T d = row.degree * row.degree;
        for (int k = 1; k < row.degree; ++k)
            d *= m;
        return d;
    }
}

// Calls fn.template operator()<Kind>() for a kind of the table; false for any other kind.
template <typename Fn>
bool WithKind(std::uint8_t kind, Fn&& fn)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return ((kind == Formulas[I].kind && (fn.template operator()<Formulas[I].kind>(), true)) || ...);
    }
    (std::make_index_sequence<Formulas.size()>{});
}

}  // namespace zorvix
