// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian integers as the BMP, counts and part files store them, and
// the 16-bit colour samples that PNG, PPM and parts of 16 bits hold high
// byte first.

#include <cstdint>
#include <span>
#include <vector>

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

inline void AppendBig16(std::span<const std::uint16_t> samples, std::vector<std::uint8_t>& out)
{
    for (const std::uint16_t v : samples)
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)});
}

constexpr std::uint16_t GetBig16(const std::uint8_t* at) noexcept
{
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

}  // namespace zorvix
