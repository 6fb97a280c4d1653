// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's view past the point where 80-bit numbers give each pixel a
// point of its own: the centre and half sizes held exactly, as decimals,
// and the view counted in certified arithmetic, the switch zorvix-render's
// auto arithmetic makes. The state keeps the nearest 80-bit values, which
// the texts show; while they are the ones recorded here, the view is deep.
// Any handler that sets other values (a formula's default view, a zoom out
// to where pixels are apart again) ends it without being told.

#include "deep/certified_picture.h"
#include "engine/exploration_state.h"
#include "engine/navigation.h"

namespace zorvix {

struct DeepView {
    ExactDecimal re, im, halfWidth, halfHeight;
    Extended Pxc = 0, Pyc = 0, dP = 0, dPy = 0;  // the state's values while this view is shown

    // Whether the state shows this view: its four reals are the recorded ones, bit for bit.
    [[nodiscard]] bool Shows(const ExplorationState& s) const noexcept;
};

// Whether the state's view is past the reach of 80-bit numbers at the
// window's 400 x 300.
[[nodiscard]] bool PastEightyBits(const ExplorationState& s) noexcept;

// The state's view taken exactly.
[[nodiscard]] DeepView DeepViewOf(const ExplorationState& s);

// A zoom click at view pixel (x, y), y from the top: the centre becomes the
// pixel's exact point (its im rounded 40 digits below the half sizes where a
// third leaves it no finite decimal), and the half sizes are multiplied
// exactly by the choice's factor (1/10 ... 10; 4/3 as its 80-bit value),
// unless a shrinking one would take the half-width past 1e-4000. The state
// takes the nearest 80-bit values.
void ZoomDeep(DeepView& view, ExplorationState& s, int x, int y, Scaling choice);

// The exact view of the state's 400 x 300 picture: formula, z0 and limit from the state.
[[nodiscard]] ExactView ExactViewOf(const DeepView& view, const ExplorationState& s);

}  // namespace zorvix
