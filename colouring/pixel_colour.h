// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thirteen colour modes: an escape count becomes a pixel colour.

#include "colouring/colouring_state.h"
#include "engine/exploration_state.h"

namespace zorvix {

enum ColourModeNumber : std::uint8_t {
    ModeColours = 1,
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

// What a colour mode reads besides the count and the colour tables.
struct ColourSettings {
    std::uint8_t mode = ModeColours;  // ColorMode
    std::int32_t spread = 340;        // ColorSpread, for Colors
    std::int32_t nmax = 100;          // the limit the count was made with
};

// The window's settings as the state holds them now.
[[nodiscard]] ColourSettings ColourSettingsOf(const ExplorationState& s) noexcept;

// The colour of count i (0 ... nmax) in the settings' mode; a count that
// reached nmax, or a negative one (undecided), is black in every mode. Reads the shuffles, band widths and
// factors of the last main render; writes the scratch values.
[[nodiscard]] Colour PixelColour(const ColourSettings& s, ColouringState& c, PaletteSwitches boxes,
                                 std::int32_t i) noexcept;

}  // namespace zorvix
