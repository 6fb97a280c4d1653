// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Proofs that an orbit, iterated exactly as the kernels iterate it in 80-bit
// arithmetic, never escapes: a count of Nmax without running to Nmax.
//
// Two kinds of trap:
// - a disc around an iterate, carried p steps through the formula with the
//   spread of the exact map and every rounding of the evaluation added to its
//   radius, that comes back inside itself without any disc on the way
//   reaching the escape test;
// - for real orbits of z^2 ... z^6, an interval the evaluated step maps into
//   itself: those steps are monotone in x (or in |x|) even as rounded, so the
//   step of the interval's two ends bounds the step of every point in it.
// Either may only ever answer "never escapes"; a false answer means nothing.
// z^2 - sin z has no trap: glibc documents no bound on the error of sinl,
// cosl, sinhl or coshl (its manual lists errors seen in testing and says some
// functions miss its accuracy goals), so its orbits stop only on exact repeats.

#include <cstdint>

#include "engine/formula_table.h"

namespace zorvix {

struct Disc {
    Extended re = 0;
    Extended im = 0;
    Extended radius = 0;
};

// True only if the closed disc `inner` lies inside the closed disc `outer`
// in exact real arithmetic; exact for centres that differ on one axis only.
[[nodiscard]] bool DiscInside(const Disc& inner, const Disc& outer) noexcept;

// Whether the formula has a disc trap.
[[nodiscard]] constexpr bool HasDiscTrap(std::uint8_t kind) noexcept
{
    return IsFractalKind(kind) && FormulaOf(kind).discTrap;
}

// Whether its real orbits have an interval trap.
[[nodiscard]] constexpr bool HasIntervalTrap(std::uint8_t kind) noexcept
{
    return IsFractalKind(kind) && FormulaOf(kind).intervalTrap;
}

// The step of the disc's centre as the kernels evaluate it, with a radius that
// holds the evaluated step of every point of `d`. NaN radius for a kind
// without a disc trap.
[[nodiscard]] Disc CarryDisc(std::uint8_t kind, const Disc& d, Extended cre, Extended cim) noexcept;

// True only if the orbit of every point of `start` never escapes: `period`
// carried discs with none able to reach the escape test, the last inside `start`.
[[nodiscard]] bool DiscTraps(std::uint8_t kind, const Disc& start, std::int32_t period, Extended cre, Extended cim,
                             Extended limit) noexcept;

// True only if the real orbit (cim and every iterate's imaginary part zero)
// of every point of [lo, hi] never escapes, for a kind with an interval trap.
[[nodiscard]] bool IntervalTraps(std::uint8_t kind, Extended lo, Extended hi, Extended cre, Extended limit) noexcept;

// What the kernel knows of its orbit when it asks for a proof.
struct TrapQuery {
    std::uint8_t kind = 2;
    Extended re = 0;  // the iterate to prove, not yet tested against the limit
    Extended im = 0;
    std::int32_t period = 0;  // steps from it to the later iterate closest to it
    bool real = false;        // cim and every imaginary part are zero
    Extended lowRe = 0;       // the real parts seen from it over `period` and beyond
    Extended highRe = 0;
    // The product of |f'|^2 over the period (below the disc's contraction
    // squared); 0 if not known.
    Extended squaredContraction = 0;
};

struct TrapResult {
    bool proven = false;
    std::int32_t work = 0;  // steps carried or evaluated by the attempt
    std::int32_t wait = 0;  // steps the orbit likely needs before a new attempt can succeed; 0 if unknown
};

[[nodiscard]] TrapResult ProveNeverEscapes(const TrapQuery& q, Extended cre, Extended cim, Extended limit) noexcept;

}  // namespace zorvix
