// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian integers as the BMP, counts and part files store them.

#include <cstdint>

namespace zorvix {

constexpr void PutLittle16(std::uint8_t* at, std::uint16_t v) noexcept
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr void PutLittle32(std::uint8_t* at, std::uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::uint32_t GetLittle32(const std::uint8_t* at) noexcept
{
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

}  // namespace zorvix
