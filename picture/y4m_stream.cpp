// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/y4m_stream.h"

namespace zorvix {

// The rate stays a ratio, so 24000 and 1001 give F24000:1001 with no rounding. The closing newline
// ends the header.
std::string Y4mHeader(std::int32_t width, std::int32_t height, std::uint32_t rateNumerator,
                      std::uint32_t rateDenominator)
{
    return "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" + std::to_string(rateNumerator)
           + ":" + std::to_string(rateDenominator) + " Ip A1:1 C444 XYSCSS=444 XCOLORRANGE=FULL\n";
}

Y4mFrames::Y4mFrames(OutputFile& file, std::int32_t width, std::int32_t height)
    : m_file(file), m_width(width), m_height(height),
      m_planes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
{}

bool Y4mFrames::Begin(std::uint32_t rateNumerator, std::uint32_t rateDenominator)
{
    const std::string header = Y4mHeader(m_width, m_height, rateNumerator, rateDenominator);
    return m_file.Write(header.data(), header.size());
}

// Only fills the buffer; nothing reaches the file before EndFrame. The band's pixels are packed
// without gaps, so its width must equal m_width. In a 4 x 2 frame a plane is 8 bytes, and the
// first pixel of row 1 goes to 4, 12 and 20.
bool Y4mFrames::Band(const PictureBand& band)
{
    const std::size_t plane = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    const std::size_t first = static_cast<std::size_t>(band.firstRow) * static_cast<std::size_t>(m_width);
    const std::size_t pixels = static_cast<std::size_t>(band.rows) * static_cast<std::size_t>(band.width);
    for (std::size_t i = 0; i < pixels; ++i) {
        const YCbCr p = Bt709Full(band.rgb[3 * i], band.rgb[3 * i + 1], band.rgb[3 * i + 2]);
        m_planes[first + i] = p.y;
        m_planes[plane + first + i] = p.cb;
        m_planes[2 * plane + first + i] = p.cr;
    }
    return true;
}

bool Y4mFrames::EndFrame()
{
    // The array includes a terminating NUL, which the size below leaves out. The planes are not
    // cleared afterwards, so rows that no band covers would repeat the previous frame.
    static constexpr char Frame[] = "FRAME\n";
    return m_file.Write(Frame, sizeof Frame - 1) && m_file.Write(m_planes.data(), m_planes.size());
}

}  // namespace zorvix
