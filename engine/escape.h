// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The escape-time kernel and the mapping from pixels to points of the plane.
// This is the plain reference kernel: every point is iterated step by step.

#include "engine/exploration_state.h"

namespace zorvix {

struct PlanePoint {
    Extended re;
    Extended im;
};

// A pixel rectangle's mapping: its first column and row, steps and window minimum.
struct PixelMapping {
    Coord16 X0;
    Coord16 Y0;
    Extended SX;
    Extended SY;
    Extended Xmin;
    Extended Ymin;
};

// (pos - origin) * step + min, the difference a signed integer converted exactly;
// the product and the sum are each rounded to extended.
[[nodiscard]] Extended PixelToPlane(Coord16 pos, Coord16 origin, Extended step, Extended min) noexcept;

[[nodiscard]] PlanePoint PixelToPoint(Coord16 column, Coord16 row, const PixelMapping& m) noexcept;

// The main view's mapping from the state's current window values.
[[nodiscard]] PixelMapping MainViewMapping(const ExplorationState& s) noexcept;

// Steps of z -> f(z) + c from z0 = Xo + i*Yo before |z|^2 stops being below
// EscapeLimit, at most Nmax. The count test comes first: a point that reaches
// the limit on its Nmax-th step still counts Nmax. The magnitude test is strict.
[[nodiscard]] std::int32_t EscapeCount(const KernelInputs& in, Extended cre, Extended cim) noexcept;

}  // namespace zorvix
