// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thirteen colour modes, one row each. The Color menu, the --mode option's
// range, the help's lists and the checks of --seed with --band all read it.
//
// Adding a mode: a row here, a value of ColourModeNumber (pixel_colour.h) and
// its case in PixelColour, and its rows in the tests' tables.

#include <array>
#include <cstdint>

#include "engine/types.h"

namespace zorvix {

struct ColourModeRow {
    std::uint8_t mode;  // the number --mode and the state's ColorMode use
    const char* name;   // as the Color menu, --help and the manual show it
    // Its colours come from the random shuffles and factors each main render
    // draws (colouring/shuffles.h), so a picture needs the seed to be redrawn.
    bool randomColours;
};

inline constexpr auto ColourModes = std::to_array<ColourModeRow>({
    {1, "Colors", false},
    {2, "Random 1", true},
    {3, "Random 2", true},
    {4, "Random 3", true},
    {5, "RG", false},
    {6, "RB", false},
    {7, "GB", false},
    {8, "RGB", false},
    {9, "Gray", false},
    {10, "Special 1", false},
    {11, "Special 2", false},
    {12, "Special 3", true},
    {13, "Special 4", false},
});

inline constexpr std::uint8_t FirstColourMode = ColourModes.front().mode;
inline constexpr std::uint8_t LastColourMode = ColourModes.back().mode;

static_assert(RunsOnWithoutGap(ColourModes, [](const ColourModeRow& row) { return row.mode; }),
              "the modes run on without a gap, so that a range names them all");

[[nodiscard]] constexpr bool IsColourMode(std::uint8_t mode) noexcept
{
    return mode >= FirstColourMode && mode <= LastColourMode;
}

// Whether the mode's colours depend on the random draws.
[[nodiscard]] constexpr bool DrawsRandomColours(std::uint8_t mode) noexcept
{
    return IsColourMode(mode) && ColourModes[static_cast<std::size_t>(mode - FirstColourMode)].randomColours;
}

}  // namespace zorvix
