// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colour tables and the per-render random values, with the scratch values
// of the colour modes. One instance lives beside the exploration state.

#include <array>

#include "colouring/real48.h"
#include "engine/types.h"

namespace zorvix {

struct ColouringState {
    std::array<Colour, 15> BasicColours{};
    std::array<Colour, 30> DoubleColours{};  // BasicColours twice
    std::array<Colour, 15> AltColours{};

    // Redrawn by every main render; the gallery render reuses the last ones.
    std::array<std::int32_t, 15> Shuffle15{};  // a permutation of 0...14
    std::array<std::int32_t, 30> Shuffle30{};  // a permutation of 0...29
    std::int32_t Band15Width = 0;              // Nmax div 14 at the last main render
    std::int32_t Band30Width = 0;              // Nmax div 28 at the last main render
    Real48 RandomRed, RandomGreen, RandomBlue;

    // Written and read within the colouring of one pixel.
    Flag UseRed = 0, UseGreen = 0, UseBlue = 0;
    std::uint16_t ColourIndex = 0;
    std::int32_t SpecialColour = 0;
};

// Fills BasicColours, DoubleColours and AltColours, in that order.
void FillColourTables(ColouringState& c) noexcept;

}  // namespace zorvix
