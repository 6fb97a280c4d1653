// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A movie as one YUV4MPEG2 stream, the format ffmpeg reads from a pipe:
// planar 8-bit Y'CbCr 4:4:4 (no chroma subsampling, so any size works),
// BT.709 matrix, full range (0-255 for Y', Cb and Cr). The header says
// C444, XYSCSS=444 and XCOLORRANGE=FULL; YUV4MPEG2 has no field for the
// matrix, so the encoder is told (ffmpeg -colorspace bt709).

#include <cstdint>
#include <string>
#include <vector>

#include "picture/output_file.h"
#include "picture/picture_render.h"

namespace zorvix {

struct YCbCr {
    std::uint8_t y, cb, cr;
};

// BT.709, full range, in integers: each coefficient times 65536, rounded
// so that a row sums to 65536 (Y') or 0 (Cb, Cr), the result rounded to
// nearest and clamped. A grey stays (v, 128, 128).
[[nodiscard]] constexpr YCbCr Bt709Full(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept
{
    constexpr std::int32_t Half = 1 << 15;
    constexpr std::int32_t Middle = 128 << 16;
    const std::int32_t y = (13933 * r + 46871 * g + 4732 * b + Half) >> 16;
    // Both sums stay non-negative, so the shift is a plain division.
    const std::int32_t cb = (-7509 * r - 25259 * g + 32768 * b + Middle + Half) >> 16;
    const std::int32_t cr = (32768 * r - 29763 * g - 3005 * b + Middle + Half) >> 16;
    return {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(cb > 255 ? 255 : cb),
            static_cast<std::uint8_t>(cr > 255 ? 255 : cr)};
}

// "YUV4MPEG2 W.. H.. F<num>:<den> Ip A1:1 C444 XYSCSS=444 XCOLORRANGE=FULL\n".
[[nodiscard]] std::string Y4mHeader(std::int32_t width, std::int32_t height, std::uint32_t rateNumerator,
                                    std::uint32_t rateDenominator);

// The frames of one stream: each gathered band by band, as a picture's
// bands arrive from the top, and written whole after "FRAME\n". Memory
// holds one frame, 3 bytes a pixel.
class Y4mFrames {
public:
    Y4mFrames(OutputFile& file, std::int32_t width, std::int32_t height);

    // The stream's header; false once a write has failed (the file says why).
    [[nodiscard]] bool Begin(std::uint32_t rateNumerator, std::uint32_t rateDenominator);
    // Bands of the frame under way.
    [[nodiscard]] bool Band(const PictureBand& band);
    // The frame under way, whole.
    [[nodiscard]] bool EndFrame();

private:
    OutputFile& m_file;
    std::int32_t m_width;
    std::int32_t m_height;
    std::vector<std::uint8_t> m_planes;  // Y', then Cb, then Cr, rows from the top
};

}  // namespace zorvix
