// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thirteen colour modes: an escape count becomes a pixel colour.

#include "colouring/colouring_state.h"
#include "engine/exploration_state.h"

namespace zorvix {

enum ColorModeNumber : std::uint8_t {
    ModeColors = 1,
    ModeRandom1,
    ModeRandom2,
    ModeRandom3,
    ModeRG,
    ModeRB,
    ModeGB,
    ModeRGB,
    ModeGray,
    ModeSpecial1,
    ModeSpecial2,
    ModeSpecial3,
    ModeSpecial4,
};

// The RED, GREEN and BLUE check boxes, read when the pixel is coloured.
struct PaletteSwitches {
    bool red = true;
    bool green = true;
    bool blue = false;
};

// The colour of count i (0 ... Nmax) in the current ColorMode; a count that
// reached Nmax is black in every mode. Reads Nmax, ColorSpread and the shuffles,
// band widths and factors of the last main render; writes the scratch values.
[[nodiscard]] Colour PixelColor(const ExplorationState& s, ColouringState& c, PaletteSwitches boxes,
                                std::int32_t i) noexcept;

}  // namespace zorvix
