// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain value types shared by the engine, the colouring and the renders.

#include <cstdint>
#include <cstring>
#include <limits>

namespace zorvix {

// Every coordinate, step, half-width, start value and iterate is an x87 80-bit real.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the counts are defined by 80-bit extended arithmetic (64-bit significand)");

// Equal to the last bit, signs of zero included.
[[nodiscard]] inline bool SameBits(Extended a, Extended b) noexcept
{
    // Sign, exponent and the 64-bit significand; the rest of the object is padding.
    constexpr std::size_t bytes = 10;
    static_assert(sizeof(Extended) >= bytes);
    return std::memcmp(&a, &b, bytes) == 0;
}

// Whether the numbers `number` gives the rows of a table run on by one from
// the first row's, so that a range of numbers names every row.
template <typename Rows, typename Number>
[[nodiscard]] constexpr bool RunsOnWithoutGap(const Rows& rows, Number number) noexcept
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<std::size_t>(number(rows[i])) != static_cast<std::size_t>(number(rows[0])) + i)
            return false;
    return true;
}

using Flag = std::uint8_t;      // holds 0 or 1
using Coord16 = std::uint16_t;  // pixel coordinate; arithmetic on it wraps modulo 65536

// 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;

// Keeps the low 8 bits of each component.
[[nodiscard]] constexpr Colour ComposeColour(std::int64_t red, std::int64_t green, std::int64_t blue) noexcept
{
    return static_cast<Colour>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

namespace colours {
inline constexpr Colour Black = 0x000000;
inline constexpr Colour White = 0xFFFFFF;
inline constexpr Colour Red = 0x0000FF;
inline constexpr Colour Green = 0x008000;
inline constexpr Colour Lime = 0x00FF00;
inline constexpr Colour Blue = 0xFF0000;
inline constexpr Colour Navy = 0x800000;
inline constexpr Colour Yellow = 0x00FFFF;
inline constexpr Colour Aqua = 0xFFFF00;
inline constexpr Colour Fuchsia = 0xFF00FF;
inline constexpr Colour Purple = 0x800080;
inline constexpr Colour Teal = 0x808000;
inline constexpr Colour Olive = 0x008080;
inline constexpr Colour Maroon = 0x000080;
inline constexpr Colour Grey = 0x808080;
inline constexpr Colour Silver = 0xC0C0C0;
}  // namespace colours

}  // namespace zorvix
