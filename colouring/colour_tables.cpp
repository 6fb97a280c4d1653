// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/colouring_state.h"

namespace zorvix {

void FillColourTables(ColouringState& c) noexcept
{
    using namespace colours;
    c.BasicColours = {Olive, Purple, Navy, Teal, Maroon, Fuchsia, Silver, Aqua,
                      Lime,  Blue,   Grey, Red,  Green,  Yellow,  White};
    // Reads back the BasicColours just filled above, so that assignment must come first. The two
    // copies lie end to end: entries 2 and 17 are both Navy, and the thirty values of Shuffle30
    // all have a colour.
    for (std::size_t k = 0; k < 15; ++k) {
        c.DoubleColours[k] = c.BasicColours[k];
        c.DoubleColours[k + 15] = c.BasicColours[k];
    }
    // Differs from BasicColours only at indices 0, 1, 2, 3 and 5.
    c.AltColours = {Yellow, White, Red,  Green, Maroon, Silver, Silver, Aqua,
                    Lime,   Blue,  Grey, Red,   Green,  Yellow, White};
}

}  // namespace zorvix
