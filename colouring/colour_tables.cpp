// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/colouring_state.h"

namespace zorvix {

void FillColorTables(ColouringState& c) noexcept
{
    using namespace colours;
    c.BasicColors = {Olive, Purple, Navy, Teal, Maroon, Fuchsia, Silver, Aqua,
                     Lime,  Blue,   Grey, Red,  Green,  Yellow,  White};
    for (std::size_t k = 0; k < 15; ++k) {
        c.DoubleColors[k] = c.BasicColors[k];
        c.DoubleColors[k + 15] = c.BasicColors[k];
    }
    // Differs from BasicColors only at indices 0, 1, 2, 3 and 5.
    c.AltColors = {Yellow, White, Red,  Green, Maroon, Silver, Silver, Aqua,
                   Lime,   Blue,  Grey, Red,   Green,  Yellow, White};
}

}  // namespace zorvix
