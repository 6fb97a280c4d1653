// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The zorvix-render command line of the window's view, for Edit > Copy
// location: run at its default size, 400 x 300, it draws the view pixel for
// pixel. Reals are written with the fewest digits that read back as the
// same 80-bit numbers; a random colour mode gets the last main render's
// own draws; past the point where 80-bit numbers stop giving every pixel
// its own point, the command asks for the arithmetic the window used.

#include <string>

#include "colouring/colouring_state.h"
#include "colouring/pixel_colour.h"
#include "engine/exploration_state.h"
#include "window_render/deep_view.h"

namespace zorvix {

// With a deep view the centre and half sizes are its exact decimals and the
// arithmetic is certified.
[[nodiscard]] std::string LocationCommand(const ExplorationState& s, const ColouringState& c, PaletteSwitches boxes,
                                          const DeepView* deep = nullptr);

}  // namespace zorvix
