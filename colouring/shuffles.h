// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The random values every main render draws: two permutations with their band
// widths, then three factors. A render makes exactly 14 + 29 integer draws and
// then 3 real draws, in that order, and nothing else draws in between.

#include "colouring/colouring_state.h"
#include "colouring/random_source.h"
#include "engine/exploration_state.h"

namespace zorvix {

// Band15Width, Shuffle15, Band30Width and Shuffle30 from the current Nmax.
void DrawShuffles(const ExplorationState& s, ColouringState& c, RandomSource& random);

// RandomRed, RandomGreen and RandomBlue, each stored with 40 significant bits.
void DrawRandomFactors(ColouringState& c, RandomSource& random);

}  // namespace zorvix
