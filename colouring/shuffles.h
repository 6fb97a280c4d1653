// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The random values every main render draws: two permutations with their band
// widths, then three factors. A render makes exactly ShuffleDrawsPerRender
// integer draws and then FactorDrawsPerRender real draws, in that order, and
// nothing else draws in between.

#include <tuple>

#include "colouring/colouring_state.h"
#include "colouring/random_source.h"

namespace zorvix {

// Each shuffle is drawn without replacement: one draw fewer than it has entries.
inline constexpr int ShuffleDrawsPerRender =
    (static_cast<int>(std::tuple_size_v<decltype(ColouringState::Shuffle15)>) - 1)
    + (static_cast<int>(std::tuple_size_v<decltype(ColouringState::Shuffle30)>) - 1);
inline constexpr int FactorDrawsPerRender = 3;  // red, green and blue

// Band15Width, Shuffle15, Band30Width and Shuffle30 for the limit `nmax`.
void DrawShuffles(std::int32_t nmax, ColouringState& c, RandomSource& random);

// RandomRed, RandomGreen and RandomBlue, each stored with 40 significant bits.
void DrawRandomFactors(ColouringState& c, RandomSource& random);

}  // namespace zorvix
