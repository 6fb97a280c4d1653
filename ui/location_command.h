// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The zorvix-render command line of the window's view, for Edit > Copy
// location: run at its default size, 400 x 300, it draws the view pixel for
// pixel. Reals are written with the fewest digits that read back as the
// same 80-bit numbers; a random colour mode gets the last main render's
// own draws; past the point where 80-bit numbers stop giving every pixel
// its own point, the command keeps the window's x87 arithmetic.

#include <string>

#include "colouring/colouring_state.h"
#include "colouring/pixel_colour.h"
#include "engine/exploration_state.h"

namespace zorvix {

[[nodiscard]] std::string LocationCommand(const ExplorationState& s, const ColouringState& c, PaletteSwitches boxes);

}  // namespace zorvix
