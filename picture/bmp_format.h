// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 24-bit BMP layout both the gallery file and zorvix-render write: a
// 14-byte file header and a 40-byte info header, 96 dpi, no colour table, then
// the rows bottom-up, each pixel blue, green, red, each row padded with zeros
// to a multiple of 4 bytes.

#include <array>
#include <cstdint>

namespace zorvix {

inline constexpr int BmpFileHeaderBytes = 14;
inline constexpr int BmpInfoHeaderBytes = 40;
inline constexpr int BmpHeaderBytes = BmpFileHeaderBytes + BmpInfoHeaderBytes;  // where the pixels start
inline constexpr std::uint32_t BmpPixelsPerMetre = 3780;                        // 96 dpi

// Bytes of one stored row.
[[nodiscard]] constexpr std::uint64_t BmpRowBytes(std::int64_t width) noexcept
{
    return (3 * static_cast<std::uint64_t>(width) + 3) / 4 * 4;
}

// The file size and the row offsets are 32-bit: false for a picture too large for them.
[[nodiscard]] bool FitsBmp(std::int64_t width, std::int64_t height) noexcept;

// Both headers of a width x height picture that FitsBmp.
[[nodiscard]] std::array<std::uint8_t, BmpHeaderBytes> BmpHeaders(std::int32_t width, std::int32_t height) noexcept;

// One row as the file stores it, from `rgb` (red, green, blue per pixel):
// BmpRowBytes(width) bytes, the padding zero.
void PutBmpRow(const std::uint8_t* rgb, std::int32_t width, std::uint8_t* out) noexcept;

}  // namespace zorvix
