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

template <std::uint8_t Kind>
struct Formula;

template <>
struct Formula<2> {
    static Extended Re(Extended x, Extended y) noexcept { return x * x - y * y; }
    static Extended Im(Extended x, Extended y) noexcept { return 2.0L * x * y; }
};

template <>
struct Formula<3> {
    static Extended Re(Extended x, Extended y) noexcept { return x * x * x - 3.0L * x * y * y; }
    static Extended Im(Extended x, Extended y) noexcept { return 3.0L * x * x * y - y * y * y; }
};

template <>
struct Formula<4> {
    static Extended Re(Extended x, Extended y) noexcept
    {
        return (x * x * x * x - 6.0L * x * x * y * y) + y * y * y * y;
    }
    static Extended Im(Extended x, Extended y) noexcept { return 4.0L * x * x * x * y - 4.0L * x * y * y * y; }
};

template <>
struct Formula<5> {
    static Extended Re(Extended x, Extended y) noexcept
    {
        return (x * x * x * x * x - 10.0L * x * x * x * y * y) + 5.0L * x * y * y * y * y;
    }
    static Extended Im(Extended x, Extended y) noexcept
    {
        return (5.0L * x * x * x * x * y - 10.0L * x * x * y * y * y) + y * y * y * y * y;
    }
};

template <>
struct Formula<6> {
    static Extended Re(Extended x, Extended y) noexcept
    {
        return ((x * x * x * x * x * x - 15.0L * x * x * x * x * y * y) + 15.0L * x * x * y * y * y * y)
               - y * y * y * y * y * y;
    }
    static Extended Im(Extended x, Extended y) noexcept
    {
        return (6.0L * x * x * x * x * x * y - 20.0L * x * x * x * y * y * y) + 6.0L * x * y * y * y * y * y;
    }
};

template <>
struct Formula<7> {
    static Extended Re(Extended x, Extended y) noexcept { return (x * x - y * y) - (x * x * x - 3.0L * x * y * y); }
    static Extended Im(Extended x, Extended y) noexcept { return 2.0L * x * y - (3.0L * x * x * y - y * y * y); }
};

// |z|^3 = sqrt(r) * r with r = x*x + y*y, subtracted from the real part only.
template <>
struct Formula<8> {
    static Extended Re(Extended x, Extended y) noexcept
    {
        return (x * x - y * y) - std::sqrt(x * x + y * y) * (x * x + y * y);
    }
    static Extended Im(Extended x, Extended y) noexcept { return 2.0L * x * y; }
};

template <>
struct Formula<9> {
    static Extended Re(Extended x, Extended y) noexcept
    {
        return (x * x * x - 3.0L * x * y * y) - std::sqrt(x * x + y * y) * (x * x + y * y);
    }
    static Extended Im(Extended x, Extended y) noexcept { return 3.0L * x * x * y - y * y * y; }
};

// The subtracted terms are the real and imaginary parts of sin z.
template <>
struct Formula<10> {
    static Extended Re(Extended x, Extended y) noexcept { return (x * x - y * y) - std::sin(x) * std::cosh(y); }
    static Extended Im(Extended x, Extended y) noexcept { return 2.0L * x * y - std::cos(x) * std::sinh(y); }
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
