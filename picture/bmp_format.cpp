// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/bmp_format.h"

#include <limits>

#include "picture/little_endian.h"

namespace zorvix {
// Decides whether a picture fits a BMP, builds its headers and converts its rows, with BmpRowBytes
// as the one measure of a stored row. FitsBmp has to hold before BmpHeaders is called, since the
// sizes there are cut to 32 bits.
bool FitsBmp(std::int64_t width, std::int64_t height) noexcept
{
    return width > 0 && height > 0 && width <= std::numeric_limits<std::int32_t>::max()
           && BmpRowBytes(width) * static_cast<std::uint64_t>(height)
                  <= std::uint64_t{std::numeric_limits<std::uint32_t>::max()} - BmpHeaderBytes;
}

std::array<std::uint8_t, BmpHeaderBytes> BmpHeaders(std::int32_t width, std::int32_t height) noexcept
{
    // A 2 x 2 picture has rows of 6 bytes padded to 8, so 16 image bytes and a file size of 54 +
    // 16 = 70.
    const auto imageBytes = static_cast<std::uint32_t>(BmpRowBytes(width) * static_cast<std::uint64_t>(height));
    std::array<std::uint8_t, BmpHeaderBytes> h{'B', 'M'};  // the reserved words stay 0
    PutLittle32(h.data() + 2, BmpHeaderBytes + imageBytes);
    PutLittle32(h.data() + 10, BmpHeaderBytes);
    std::uint8_t* info = h.data() + BmpFileHeaderBytes;
    PutLittle32(info, BmpInfoHeaderBytes);
    PutLittle32(info + 4, static_cast<std::uint32_t>(width));
    PutLittle32(info + 8, static_cast<std::uint32_t>(height));  // positive: rows stored bottom-up
    PutLittle16(info + 12, 1);                                  // planes
    PutLittle16(info + 14, 24);                                 // bits per pixel; BI_RGB, no compression, stays 0
    PutLittle32(info + 20, imageBytes);
    PutLittle32(info + 24, BmpPixelsPerMetre);
    PutLittle32(info + 28, BmpPixelsPerMetre);
    return h;  // colours used and important stay 0: no colour table
}

void PutBmpRow(const std::uint8_t* rgb, std::int32_t width, std::uint8_t* out) noexcept
{
    for (std::int32_t x = 0; x < width; ++x, rgb += 3, out += 3) {
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
    }
    // The pixel loop leaves out just behind the last pixel. A width of 3 gives 9 colour bytes in a
    // row of 12, so three zeros follow; a width of 4 fills its 12 bytes and needs none.
    for (std::uint64_t pad = 3 * static_cast<std::uint64_t>(width); pad < BmpRowBytes(width); ++pad)
        *out++ = 0;
}

}  // namespace zorvix
