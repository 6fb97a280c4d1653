// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/picture_writers.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

#include "picture/little_endian.h"
#include "picture/png_stream.h"

namespace zorvix {
namespace {

// Turns coloured bands into the bytes of a PPM, BMP, PNG or counts file. PictureWriter or
// CountsWriter makes a BandWriter, whose Begin must run first, then Band for each band, then End.
// PPM, PNG and counts bytes go out in call order, so their bands must come from the top without
// gaps, while a BMP band finds its place from its firstRow. A writer keeps a reference to its
// OutputFile, which must outlive it.
std::string PpmHeader(std::int64_t width, std::int64_t height, int bits)
{
    return "P6\n" + std::to_string(width) + ' ' + std::to_string(height) + (bits == 16 ? "\n65535\n" : "\n255\n");
}

// A band's colours as the file holds them: at 16 bits each component's two
// bytes, the high one first, as PNG and PPM both have it.
std::span<const std::uint8_t> BandBytes(const PictureBand& band, int bits, std::vector<std::uint8_t>& scratch)
{
    // At 8 bits the span is the band's own memory and scratch stays untouched; at 16 it views
    // scratch, so it must be used before the next call refills that buffer.
    if (bits != 16)
        return band.rgb;
    scratch.clear();
    AppendBig16(band.wide, scratch);
    return scratch;
}

class PpmWriter final : public BandWriter {
public:
    PpmWriter(OutputFile& file, std::int32_t width, std::int32_t height, int bits)
        : m_file(file), m_w(width), m_h(height), m_bits(bits)
    {}
    bool Begin() override
    {
        const std::string header = PpmHeader(m_w, m_h, m_bits);
        return m_file.Write(header.data(), header.size());
    }
    bool Band(const PictureBand& band) override
    {
        const std::span<const std::uint8_t> bytes = BandBytes(band, m_bits, m_bytes);
        return m_file.Write(bytes.data(), bytes.size());
    }
    bool End() override { return true; }

private:
    OutputFile& m_file;
    std::int32_t m_w, m_h;
    int m_bits;
    std::vector<std::uint8_t> m_bytes;
};

class BmpWriter final : public BandWriter {
public:
    BmpWriter(OutputFile& file, std::int32_t width, std::int32_t height) : m_file(file), m_w(width), m_h(height) {}

    bool Begin() override
    {
        const auto headers = BmpHeaders(m_w, m_h);
        return m_file.Write(headers.data(), headers.size());
    }

    // The band's rows, bottom one first, go where the file keeps them.
    bool Band(const PictureBand& band) override
    {
        const std::uint64_t rowBytes = BmpRowBytes(band.width);
        m_rows.resize(rowBytes * static_cast<std::uint64_t>(band.rows));
        for (std::int32_t r = 0; r < band.rows; ++r)
            PutBmpRow(band.rgb.data() + 3 * static_cast<std::size_t>(r) * band.width, band.width,
                      m_rows.data() + rowBytes * static_cast<std::uint64_t>(band.rows - 1 - r));
        // The band's bottom row comes first in its block, so that row sets the offset. In a
        // picture 300 rows high, a band of rows 0 to 162 starts 137 rows past the headers, and the
        // band of rows 163 to 299 starts right after them.
        const std::int64_t lowestRow = band.firstRow + band.rows - 1;
        const std::uint64_t offset = BmpHeaderBytes + rowBytes * static_cast<std::uint64_t>(m_h - 1 - lowestRow);
        return m_file.WriteAt(offset, m_rows.data(), m_rows.size());
    }

    bool End() override { return true; }

private:
    OutputFile& m_file;
    std::int32_t m_w, m_h;
    std::vector<std::uint8_t> m_rows;
};

class CountsFileWriter final : public BandWriter {
public:
    explicit CountsFileWriter(OutputFile& file) : m_file(file) {}
    bool Begin() override { return true; }
    bool Band(const PictureBand& band) override
    {
        // Four bytes a count; the cast keeps a negative count's bits, so -1 is stored as four
        // bytes of 0xFF.
        m_bytes.resize(4 * band.counts.size());
        for (std::size_t i = 0; i < band.counts.size(); ++i)
            PutLittle32(m_bytes.data() + 4 * i, static_cast<std::uint32_t>(band.counts[i]));
        return m_file.Write(m_bytes.data(), m_bytes.size());
    }
    bool End() override { return true; }

private:
    OutputFile& m_file;
    std::vector<std::uint8_t> m_bytes;
};

class PngWriter final : public BandWriter {
public:
    PngWriter(OutputFile& file, std::int32_t width, std::int32_t height, int level, int bits)
        : m_file(file), m_png(width, height, level, bits), m_bits(bits)
    {}
    bool Begin() override { return Flush(m_png.Begin()); }
    bool Band(const PictureBand& band) override
    {
        return Flush(m_png.Rows(BandBytes(band, m_bits, m_bytes), band.rows));
    }
    // The encoder still holds filtered rows and deflated bytes here, so the file is incomplete
    // without this call.
    bool End() override { return Flush(m_png.End()); }

private:
    // The encoder call has already run as the argument, so Take returns what it made. Write stands
    // before the && so that those bytes reach the file even when encoding failed. A band may yield
    // no bytes, as the encoder holds deflated data back until a whole chunk has gathered.
    bool Flush(bool encoded)
    {
        const std::span<const std::uint8_t> bytes = m_png.Take();
        return m_file.Write(bytes.data(), bytes.size()) && encoded;
    }

    OutputFile& m_file;
    PngStream m_png;
    int m_bits;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace

std::optional<PictureType> PictureTypeFor(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // A slash after the last dot means the dot is in a directory's name: "out.d/picture" has no
    // suffix.
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos)
        return std::nullopt;
    std::string suffix = fileName.substr(dot + 1);
    // tolower needs a value in unsigned char's range, hence the lambda's parameter type.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (suffix == "png")
        return PictureType::Png;
    if (suffix == "bmp")
        return PictureType::Bmp;
    if (suffix == "ppm")
        return PictureType::Ppm;
    return std::nullopt;
}

bool HoldsWideColours(PictureType type) noexcept
{
    return type == PictureType::Png || type == PictureType::Ppm;
}

std::optional<std::uint64_t> PictureBytes(PictureType type, std::int64_t width, std::int64_t height, int bits) noexcept
{
    const auto h = static_cast<std::uint64_t>(height);
    // A 400 x 300 PPM at 8 bits takes 15 header bytes and 360000 of pixels, 360015 in all; at 16
    // bits 17 and 720000.
    const std::uint64_t pixelBytes = bits == 16 ? 6 : 3;
    switch (type) {
    case PictureType::Bmp: return BmpHeaderBytes + BmpRowBytes(width) * h;
    case PictureType::Ppm:
        return PpmHeader(width, height, bits).size() + pixelBytes * static_cast<std::uint64_t>(width) * h;
    default: return std::nullopt;
    }
}

std::uint64_t CountsBytes(std::int64_t width, std::int64_t height) noexcept
{
    // Widened before multiplying, as a million by a million pixels needs 4000000000000 bytes.
    return 4 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

std::unique_ptr<BandWriter> PictureWriter(PictureType type, OutputFile& file, std::int32_t width, std::int32_t height,
                                          int pngCompression, int bits)
{
    // The compression level matters only to PNG, and bits is ignored for BMP.
    switch (type) {
    case PictureType::Bmp: return std::make_unique<BmpWriter>(file, width, height);
    case PictureType::Ppm: return std::make_unique<PpmWriter>(file, width, height, bits);
    default: return std::make_unique<PngWriter>(file, width, height, pngCompression, bits);
    }
}

std::unique_ptr<BandWriter> CountsWriter(OutputFile& file)
{
    return std::make_unique<CountsFileWriter>(file);
}

}  // namespace zorvix
