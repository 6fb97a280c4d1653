// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/png_stream.h"

#include <algorithm>
#include <cstring>

namespace zorvix {
namespace {

// An IDAT chunk is cut once this many deflated bytes wait.
constexpr std::size_t IdatBytes = 1 << 20;
// The rows go to zlib in pieces of this size whatever the bands: at level 0
// the stored blocks it makes follow the pieces it is given.
constexpr std::size_t FeedBytes = 1 << 16;

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

PngStream::PngStream(std::int32_t width, std::int32_t height, int level, int bits)
    : m_width(width), m_height(height), m_bits(bits == 16 ? 16 : 8)
{
    m_ready = deflateInit2(&m_zlib, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
}

PngStream::~PngStream()
{
    if (m_ready)
        deflateEnd(&m_zlib);
}

void PngStream::Chunk(const char* type, std::span<const std::uint8_t> data)
{
    PutBig32(m_out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = m_out.size();
    m_out.insert(m_out.end(), type, type + 4);
    m_out.insert(m_out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, m_out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutBig32(m_out, static_cast<std::uint32_t>(crc));
}

bool PngStream::Begin()
{
    DropTaken();
    static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    m_out.insert(m_out.end(), Signature, Signature + 8);
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(m_width));
    PutBig32(header, static_cast<std::uint32_t>(m_height));
    // The bits of a sample, RGB, deflate, adaptive filters, no interlace.
    header.insert(header.end(), {static_cast<std::uint8_t>(m_bits), 2, 0, 0, 0});
    Chunk("IHDR", header);
    return m_ready;
}

// Sub: each byte less the one a pixel to its left, so flat runs become zeros.
bool PngStream::Rows(std::span<const std::uint8_t> rgb, std::int32_t rows)
{
    DropTaken();
    const std::size_t pixelBytes = m_bits == 16 ? 6 : 3;
    const std::size_t rowBytes = pixelBytes * static_cast<std::size_t>(m_width);
    const std::size_t waiting = m_filtered.size();
    m_filtered.resize(waiting + (1 + rowBytes) * static_cast<std::size_t>(rows));
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint8_t* in = rgb.data() + rowBytes * static_cast<std::size_t>(r);
        std::uint8_t* out = m_filtered.data() + waiting + (1 + rowBytes) * static_cast<std::size_t>(r);
        out[0] = 1;
        std::memcpy(out + 1, in, std::min(pixelBytes, rowBytes));
        for (std::size_t i = pixelBytes; i < rowBytes; ++i)
            out[1 + i] = static_cast<std::uint8_t>(in[i] - in[i - pixelBytes]);
    }
    std::size_t fed = 0;
    for (; m_filtered.size() - fed >= FeedBytes; fed += FeedBytes)
        if (!Deflate(std::span(m_filtered).subspan(fed, FeedBytes), Z_NO_FLUSH))
            return false;
    m_filtered.erase(m_filtered.begin(), m_filtered.begin() + static_cast<std::ptrdiff_t>(fed));
    return true;
}

bool PngStream::End()
{
    DropTaken();
    if (!Deflate(m_filtered, Z_FINISH))
        return false;
    m_filtered.clear();
    if (!m_idat.empty())
        Chunk("IDAT", m_idat);
    m_idat.clear();
    Chunk("IEND", {});
    return true;
}

bool PngStream::Deflate(std::span<const std::uint8_t> data, int flush)
{
    if (!m_ready)
        return false;
    m_zlib.next_in = const_cast<Bytef*>(data.data());  // zlib does not write through it
    m_zlib.avail_in = static_cast<uInt>(data.size());
    std::uint8_t buffer[1 << 16];
    for (;;) {
        m_zlib.next_out = buffer;
        m_zlib.avail_out = sizeof buffer;
        const int status = deflate(&m_zlib, flush);
        if (status == Z_STREAM_ERROR)
            return false;
        m_idat.insert(m_idat.end(), buffer, buffer + (sizeof buffer - m_zlib.avail_out));
        // Chunks of a fixed size, so that the bytes do not depend on how the
        // rows were handed in.
        for (; m_idat.size() >= IdatBytes; m_idat.erase(m_idat.begin(), m_idat.begin() + IdatBytes))
            Chunk("IDAT", std::span(m_idat).first(IdatBytes));
        if (flush == Z_FINISH ? status == Z_STREAM_END : m_zlib.avail_out != 0)
            return true;
    }
}

std::span<const std::uint8_t> PngStream::Take() noexcept
{
    m_taken = true;
    return m_out;
}

void PngStream::DropTaken() noexcept
{
    if (m_taken)
        m_out.clear();
    m_taken = false;
}

}  // namespace zorvix
