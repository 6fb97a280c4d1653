// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The nine formulas, one row each: everything the program knows of a formula
// besides its step (Formula<Kind> in formula_kinds.h). The option's range,
// the help's list, the Fractal menu and the proofs' dispatch all read it.
//
// Adding a formula: a row here, its Formula<Kind> with Re and Im, and its rows
// in the tests' tables. The kinds run on without a gap.

#include <array>
#include <cstdint>

#include "engine/types.h"

namespace zorvix {

// What kind of map z -> f(z) is, for arithmetic that needs more than its
// evaluation in 80 bits (perturbation from a reference orbit needs f as a
// polynomial in z).
enum class MapClass : std::uint8_t {
    Polynomial,      // f is the polynomial in z whose coefficients the row gives
    NotHolomorphic,  // f holds |z|, so it is no function of z alone
    Transcendental,  // f holds sin z
};

// The largest power a row's polynomial may hold.
inline constexpr std::size_t MaxPolynomialDegree = 10;

struct FormulaRow {
    std::uint8_t kind;        // the number --kind and the state's FractalKind use
    const char* menuCaption;  // as the Fractal menu shows it
    const char* name;         // as --help and the manual write it
    // The power of the term that dominates once |z| is large (the growth of
    // |z| near escape); 0 where no power does (z^2 - sin z grows exponentially
    // off the real axis).
    std::uint8_t degree;
    Extended defaultCentreRe;  // the default view's centre; its imaginary part is 0
    // Proofs that an orbit never escapes (trap_proof.h).
    bool discTrap;      // a disc carried with a bound on every rounding
    bool intervalTrap;  // an interval mapped into itself, for real orbits
    // The kernel tries proofs: where they rarely close (the norm of a step
    // that is not holomorphic exceeds its contraction), an attempt costs
    // more than it saves.
    bool kernelTriesProofs;
    MapClass mapClass;
    // f(z) = sum of coefficients[k] z^k, for a polynomial map.
    std::array<std::int8_t, MaxPolynomialDegree + 1> coefficients;
};

inline constexpr auto Formulas = std::to_array<FormulaRow>({
    {2, "Z^2   Mandelbrot Set", "z^2", 2, -0.75L, true, true, true, MapClass::Polynomial, {0, 0, 1}},
    {3, "Z^3", "z^3", 3, 0, true, true, true, MapClass::Polynomial, {0, 0, 0, 1}},
    {4, "Z^4", "z^4", 4, 0, true, true, true, MapClass::Polynomial, {0, 0, 0, 0, 1}},
    {5, "Z^5", "z^5", 5, 0, true, true, true, MapClass::Polynomial, {0, 0, 0, 0, 0, 1}},
    {6, "Z^6", "z^6", 6, 0, true, true, true, MapClass::Polynomial, {0, 0, 0, 0, 0, 0, 1}},
    {7, "Z^2 - Z^3", "z^2 - z^3", 3, 0.375L, true, false, true, MapClass::Polynomial, {0, 0, 1, -1}},
    {8, "Z^2 - |Z|^3", "z^2 - |z|^3", 3, 0.5L, true, false, false, MapClass::NotHolomorphic, {}},
    {9, "Z^3 - |Z|^3", "z^3 - |z|^3", 3, 0.5L, true, false, false, MapClass::NotHolomorphic, {}},
    {10, "Z^2 - Sin(Z)", "z^2 - sin z", 0, -0.25L, false, false, false, MapClass::Transcendental, {}},
});

inline constexpr std::uint8_t FirstFractalKind = Formulas.front().kind;
inline constexpr std::uint8_t LastFractalKind = Formulas.back().kind;

static_assert(RunsOnWithoutGap(Formulas, [](const FormulaRow& row) { return row.kind; }),
              "the kinds run on without a gap, so that a range names them all");

// The row of a kind from FirstFractalKind to LastFractalKind.
[[nodiscard]] constexpr const FormulaRow& FormulaOf(std::uint8_t kind) noexcept
{
    return Formulas[static_cast<std::size_t>(kind - FirstFractalKind)];
}

[[nodiscard]] constexpr bool IsFractalKind(std::uint8_t kind) noexcept
{
    return kind >= FirstFractalKind && kind <= LastFractalKind;
}

}  // namespace zorvix
