#include "picture/png_stream.h"

#include <algorithm>
#include <cstring>

namespace zorvix {
namespace {

// An IDAT chunk is cut once this many deflated bytes wait.
constexpr std::size_t IdatBytes = 1 << 20;

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

PngStream::PngStream(std::int32_t width, std::int32_t height, int level) : m_width(width), m_height(height)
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
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    Chunk("IHDR", header);
    return m_ready;
}

// Sub: each byte less the one a pixel to its left, so flat runs become zeros.
bool PngStream::Rows(std::span<const std::uint8_t> rgb, std::int32_t rows)
{
    DropTaken();
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(m_width);
    m_filtered.resize((1 + rowBytes) * static_cast<std::size_t>(rows));
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint8_t* in = rgb.data() + rowBytes * static_cast<std::size_t>(r);
        std::uint8_t* out = m_filtered.data() + (1 + rowBytes) * static_cast<std::size_t>(r);
        out[0] = 1;
        std::memcpy(out + 1, in, std::min<std::size_t>(3, rowBytes));
        for (std::size_t i = 3; i < rowBytes; ++i)
            out[1 + i] = static_cast<std::uint8_t>(in[i] - in[i - 3]);
    }
    return Deflate(m_filtered, Z_NO_FLUSH);
}

bool PngStream::End()
{
    DropTaken();
    if (!Deflate({}, Z_FINISH))
        return false;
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
        if (m_idat.size() >= IdatBytes) {
            Chunk("IDAT", m_idat);
            m_idat.clear();
        }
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
