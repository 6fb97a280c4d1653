// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/float_mode.h"

#include <cstdio>
#include <cstdlib>

namespace zorvix {

// A word of 0x027f, say, lands here: masked with 0x0F00 it gives 0x0200, 53-bit precision, not the
// 0x0300 that RequireFloatMode demands.
void AbortForFloatMode(std::uint16_t controlWord) noexcept
{
    std::fprintf(stderr,
                 "zorvix: the x87 floating-point unit is not set to 64-bit precision and rounding to nearest "
                 "(control word 0x%04x); counts would be wrong\n",
                 static_cast<unsigned>(controlWord));
    std::abort();
}

}  // namespace zorvix
