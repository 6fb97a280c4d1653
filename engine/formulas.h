// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The nine iteration formulas z -> f(z) as real and imaginary parts, and the
// Fractal menu's kind commands.

#include "engine/exploration_state.h"
#include "engine/formula_table.h"

namespace zorvix {

// Re f(x + iy) and Im f(x + iy) for the given kind. Products run left to right
// with the constant first, sums left to right, nothing narrowed in between, so
// the results are reproducible to the last bit. Only the selected expression
// is evaluated. A kind without a row gives 0.
[[nodiscard]] Extended MapRe(std::uint8_t kind, Extended x, Extended y) noexcept;
[[nodiscard]] Extended MapIm(std::uint8_t kind, Extended x, Extended y) noexcept;

// The real part of the kind's default centre (the imaginary part is always 0).
[[nodiscard]] Extended DefaultCentre(std::uint8_t kind) noexcept;

// A Fractal menu command without its render: selects the kind and returns to
// its start view's centre, half sizes and z0 = 0. Nothing else changes.
void SelectFractalKind(ExplorationState& s, std::uint8_t kind) noexcept;

}  // namespace zorvix
