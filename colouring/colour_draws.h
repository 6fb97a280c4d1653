// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The random values a render draws, the two shuffles and the three factors,
// as one line of text: another program that reads it draws the same
// colours without the generator that made them.
//
//     s15=P0.P1...P14/s30=Q0...Q29/rgb=R,G,B
//
// Pk and Qk the permutations in order, R, G and B the factors as C hex
// floats ("0x1.8p-1"), each exactly the 40-bit value the render holds.

#include <string>
#include <string_view>

#include "colouring/colouring_state.h"

namespace zorvix {

[[nodiscard]] std::string ColourDrawsText(const ColouringState& c);

// Reads such a line into c's shuffles and factors, and sets the band widths
// for nmax as a render does; false, with c untouched, on anything else: a
// missing or extra field, a shuffle that is not a permutation, a factor
// outside [0, 1) or with more than 40 significant bits.
[[nodiscard]] bool ReadColourDraws(std::string_view text, std::int32_t nmax, ColouringState& c);

}  // namespace zorvix
