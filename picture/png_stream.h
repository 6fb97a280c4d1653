// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A PNG encoder that takes the picture a band of rows at a time: RGB of 8 or
// 16 bits a sample, no interlace, every row with the Sub filter, the rows deflated as one zlib
// stream cut into IDAT chunks of a fixed size. The same rows at the same
// level give the same bytes, however they are split into bands.

#include <cstdint>
#include <span>
#include <vector>
#include <zlib.h>

namespace zorvix {

class PngStream {
public:
    // `bits` is 8 or 16.
    PngStream(std::int32_t width, std::int32_t height, int level, int bits = 8);
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    // Each returns false if zlib fails; the bytes made so far wait in Take().
    [[nodiscard]] bool Begin();  // signature and header
    // Each row red, green, blue per pixel; at 16 bits each sample two bytes,
    // the high one first.
    [[nodiscard]] bool Rows(std::span<const std::uint8_t> rgb, std::int32_t rows);
    [[nodiscard]] bool End();  // the last IDAT and IEND

    // The bytes the last call encoded; valid until the next call.
    [[nodiscard]] std::span<const std::uint8_t> Take() noexcept;

private:
    bool Deflate(std::span<const std::uint8_t> data, int flush);
    void Chunk(const char* type, std::span<const std::uint8_t> data);
    void DropTaken() noexcept;

    std::int32_t m_width;
    std::int32_t m_height;
    int m_bits;
    z_stream m_zlib{};
    bool m_ready = false;
    std::vector<std::uint8_t> m_filtered;  // rows after their filter byte, not yet given to zlib
    std::vector<std::uint8_t> m_idat;      // deflated bytes not yet in a chunk
    std::vector<std::uint8_t> m_out;       // finished chunks
    bool m_taken = false;                  // m_out was handed out and goes at the next call
};

}  // namespace zorvix
