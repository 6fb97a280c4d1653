// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A colour of 16 bits a component, for prints: red, green, blue. A colour of
// 8 bits a component b is b 257 in it, so that 255 is 65535.

#include <array>
#include <cstdint>

#include "engine/types.h"

namespace zorvix {

using WideColour = std::array<std::uint16_t, 3>;

[[nodiscard]] constexpr WideColour Widened(Colour c) noexcept
{
    return {static_cast<std::uint16_t>((c & 0xFF) * 257), static_cast<std::uint16_t>(((c >> 8) & 0xFF) * 257),
            static_cast<std::uint16_t>(((c >> 16) & 0xFF) * 257)};
}

// A component worked out in double, 0 ... 65535, rounded to nearest (ties to
// even) and kept within 0 ... 65535.
[[nodiscard]] WideColour ComposeWide(double red, double green, double blue) noexcept;

}  // namespace zorvix
