// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's moves between renders: the zoom click, the start-value picker and
// the iteration-limit slider.

#include "engine/exploration_state.h"

namespace zorvix {

// The "Scaling" choices; the factor multiplies both half-widths.
enum class Scaling { OneTenth, OneFifth, Half, ThreeQuarters, Ten, Five, Two, FourThirds, None };

// The factor a scaling choice multiplies the half sizes by (1 for None),
// and whether it shrinks them.
[[nodiscard]] Extended ScalingFactor(Scaling choice) noexcept;
[[nodiscard]] bool ScalingShrinks(Scaling choice) noexcept;

// A press at (X, Y) of the view is taken only strictly inside the view, after
// Start, and while no main render runs.
[[nodiscard]] bool AcceptsZoomClick(const ExplorationState& s, int X, int Y) noexcept;

// The new centre is the point the last main render used for pixel (X, Y).
void RecentreOn(ExplorationState& s, int X, int Y) noexcept;

// Shrinking factors apply while dP > 1e-20, enlarging ones while dP < 1.5,
// each tested on dP alone and applied to dP and then to dPy.
void ApplyScaling(ExplorationState& s, Scaling choice) noexcept;

// A press at window point (X, Y) is taken strictly less than 50 pixels from the
// picker centre, after Start.
[[nodiscard]] bool AcceptsPickerClick(const ExplorationState& s, int X, int Y) noexcept;

// z0 from the press: 50 pixels stand for 1, the imaginary axis upwards.
void PickStartValue(ExplorationState& s, int X, int Y) noexcept;

// round(exp(ln 10 * p * 0.125)) for slider position p, evaluated in that order.
[[nodiscard]] std::int32_t NmaxForPosition(int p) noexcept;

}  // namespace zorvix
