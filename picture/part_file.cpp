// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/part_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

#include "picture/little_endian.h"
#include "picture/quote.h"

namespace zorvix {
namespace {

// Writes and reads one band of a picture as a part: a text header closed by a blank line, the
// binary rows, and a trailer with the rows' CRC. Writing goes through Begin(), Band() for the rows
// from the top, then End(). Reading starts with Check(), which fills in the header and the offset
// of the rows; ReadRows() then moves forward through them, and CheckEnd() compares the CRC
// gathered on the way. The header is outside the CRC and is checked by writing it out again.
constexpr const char* FirstLine = "Zorvix part 1";

class PartFileWriter final : public BandWriter {
public:
    PartFileWriter(OutputFile& file, PartHeader header) : m_file(file), m_header(std::move(header)) {}

    bool Begin() override
    {
        const std::string text = m_header.Text();
        return m_file.Write(text.data(), text.size());
    }

    bool Band(const PictureBand& band) override
    {
        const std::size_t w = static_cast<std::size_t>(band.width);
        m_rows.clear();
        for (std::int32_t r = 0; r < band.rows; ++r) {
            // Each row holds its colours and then its counts, so whole rows can be read in steps
            // of another size than the bands written. Ten pixels of 16 bits with counts take 60 +
            // 40 bytes.
            if (m_header.bits == 16) {
                AppendBig16(band.wide.subspan(3 * w * static_cast<std::size_t>(r), 3 * w), m_rows);
            } else {
                const std::uint8_t* rgb = band.rgb.data() + 3 * w * static_cast<std::size_t>(r);
                m_rows.insert(m_rows.end(), rgb, rgb + 3 * w);
            }
            for (std::size_t x = 0; m_header.counts && x < w; ++x) {
                std::uint8_t bytes[4];
                PutLittle32(bytes, static_cast<std::uint32_t>(band.counts[w * static_cast<std::size_t>(r) + x]));
                m_rows.insert(m_rows.end(), bytes, bytes + 4);
            }
        }
        // The CRC carries on from the band before, so the trailer covers all rows together,
        // however they were split into bands.
        m_crc = crc32_z(m_crc, m_rows.data(), m_rows.size());
        return m_file.Write(m_rows.data(), m_rows.size());
    }

    bool End() override
    {
        const std::string trailer = PartTrailer(m_crc);
        return m_file.Write(trailer.data(), trailer.size());
    }

private:
    // Held by reference: the file must outlive the writer.
    OutputFile& m_file;
    PartHeader m_header;
    std::vector<std::uint8_t> m_rows;
    // Given a null buffer, zlib returns the CRC's starting value.
    uLong m_crc = crc32_z(0, nullptr, 0);
};

// Succeeds only if the text is exactly `count` whole numbers: for two, "800 600" passes, while
// "800" and "800 6x" fail. Extra spaces pass here and are caught by the text comparison in
// ParsePartHeader.
bool ReadNumbers(const std::string& text, std::vector<std::int64_t>& numbers, std::size_t count)
{
    std::istringstream in(text);
    numbers.clear();
    for (std::string word; in >> word;) {
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc{} || end != word.data() + word.size())
            return false;
        numbers.push_back(value);
    }
    return numbers.size() == count;
}

// One "key value" line into the header; false if it does not fit.
bool ReadField(const std::string& key, const std::string& value, PartHeader& h)
{
    std::vector<std::int64_t> n;
    const auto fits = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; };
    // A known key with a bad value falls through to the last else and is refused like an unknown
    // key. Ranges are checked in 64 bits before the casts. Bands count from 0, so "band 4 5" is
    // the last of five and "band 5 5" is refused; at least one band is required because BandOf
    // divides by it.
    if (key == "program")
        h.program = value;
    else if (key == "options")
        h.options = value;
    else if (key == "counts" && (value == "yes" || value == "no"))
        h.counts = value == "yes";
    else if (key == "depth" && value == "16")
        h.bits = 16;
    else if (key == "picture" && ReadNumbers(value, n, 2) && fits(n[0], 1, MaxPictureSide)
             && fits(n[1], 1, MaxPictureSide))
        h.width = static_cast<std::int32_t>(n[0]), h.height = static_cast<std::int32_t>(n[1]);
    else if (key == "band" && ReadNumbers(value, n, 2) && fits(n[1], 1, MaxPictureSide) && fits(n[0], 0, n[1] - 1))
        h.band = static_cast<std::int32_t>(n[0]), h.bands = static_cast<std::int32_t>(n[1]);
    else if (key == "rows" && ReadNumbers(value, n, 2) && fits(n[0], 0, MaxPictureSide)
             && fits(n[1], 0, MaxPictureSide))
        h.range = {static_cast<std::int32_t>(n[0]), static_cast<std::int32_t>(n[1])};
    else
        return false;
    return true;
}

}  // namespace

// Neighbouring bands compute their common edge by the same formula, so they leave no gap and never
// overlap. Ten rows in 3 bands have edges 0, 3, 6, 10, giving 3, 3 and 4 rows; with more bands
// than rows some are empty. The product is taken in 64 bits before dividing.
BandRange BandOf(std::int32_t height, std::int32_t band, std::int32_t bands) noexcept
{
    const auto at = [&](std::int64_t k) { return static_cast<std::int32_t>(k * height / bands); };
    return {at(band), at(band + 1) - at(band)};
}

// The zero padding keeps the length constant, which FileBytes() and CheckEnd() rely on: a CRC of
// 1a is written as 0000001a.
std::string PartTrailer(unsigned long crc)
{
    char trailer[PartTrailerBytes + 1];
    std::snprintf(trailer, sizeof trailer, "end %08lx\n", crc);
    return trailer;
}

// This is the only accepted spelling of a header, since ParsePartHeader compares against it: a
// change of order or spacing makes parts already written unreadable. The depth line appears only
// for 16 bits.
std::string PartHeader::Text() const
{
    std::ostringstream out;
    out << FirstLine << "\nprogram " << program << "\npicture " << width << ' ' << height << "\nband " << band << ' '
        << bands << "\nrows " << range.firstRow << ' ' << range.rows << "\ncounts " << (counts ? "yes" : "no")
        << (bits == 16 ? "\ndepth 16" : "") << "\noptions " << options << "\n\n";
    return out.str();
}

std::uint64_t PartHeader::FileBytes() const
{
    return Text().size() + RowBytes() * static_cast<std::uint64_t>(range.rows) + PartTrailerBytes;
}

std::optional<std::pair<PartHeader, std::size_t>> ParsePartHeader(const std::string& text, std::string* fault)
{
    const std::size_t end = text.find("\n\n");
    if (!text.starts_with(std::string(FirstLine) + "\n")) {
        *fault = text.starts_with("Zorvix part ") ? "is a part of another format" : "is not a part file";
        return std::nullopt;
    }
    if (end == std::string::npos) {
        *fault = "is damaged: its header has no end";
        return std::nullopt;
    }
    PartHeader h;
    // Keeps the line break of the last field but not the blank line, which would otherwise be read
    // as a field.
    std::istringstream lines(text.substr(0, end + 1));
    std::string line;
    std::getline(lines, line);
    // Seven is the number of fields Text() can write, the depth line included.
    for (int fields = 0; std::getline(lines, line); ++fields) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos || fields >= 7 || !ReadField(line.substr(0, space), line.substr(space + 1), h)) {
            *fault = "is damaged: its header line " + Quoted(line) + " is not what a part holds";
            return std::nullopt;
        }
    }
    // Catches what the single fields cannot show: a missing, repeated or reordered line, or a
    // number written as 007.
    if (h.Text() != text.substr(0, end + 2)) {
        *fault = "is damaged: its header is not one a part is written with";
        return std::nullopt;
    }
    return std::pair{h, end + 2};
}

std::unique_ptr<BandWriter> PartWriter(OutputFile& file, const PartHeader& header)
{
    return std::make_unique<PartFileWriter>(file, header);
}

// Returns false so that a caller can report and fail in one statement.
bool PartReader::Fault(std::string* fault, const std::string& what) const
{
    *fault = Quoted(m_name) + " " + what;
    return false;
}

bool PartReader::Check(const std::string& program, std::string* fault)
{
    std::ifstream in(m_name, std::ios::binary);
    if (!in) {
        *fault = "cannot read " + Quoted(m_name);
        return false;
    }
    // Most headers fit in 4 KiB; one with the decimals of a deep view may not.
    std::string start;
    // Reads again from the start with four times the room until the header's end is in view, the
    // file is exhausted or the limit is reached.
    for (std::size_t want = 4096;; want *= 4) {
        start.assign(want, '\0');
        // A short read sets the end and fail bits, which would make the next read fail.
        in.clear();
        in.seekg(0);
        in.read(start.data(), static_cast<std::streamsize>(want));
        start.resize(static_cast<std::size_t>(in.gcount()));
        if (start.find("\n\n") != std::string::npos || start.size() < want || want >= MaxPartHeaderBytes)
            break;
    }
    std::string what;
    const auto parsed = ParsePartHeader(start, &what);
    if (!parsed)
        return Fault(fault, what);
    m_header = parsed->first;
    m_headerBytes = parsed->second;
    const PartHeader& h = m_header;
    if (h.program != program)
        return Fault(fault, "was made by " + Escaped(h.program) + "; this is " + program);
    // The rows follow from height and band, so the header's own figures must agree with them.
    const BandRange range = BandOf(h.height, h.band, h.bands);
    if (range.firstRow != h.range.firstRow || range.rows != h.range.rows)
        return Fault(fault, "is damaged: its rows are not those of its band");
    struct stat st {};
    // If stat fails, the size counts as 0 and the part is reported as truncated.
    const auto bytes = stat(m_name.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (bytes < h.FileBytes())
        return Fault(fault,
                     "is truncated: " + std::to_string(bytes) + " of " + std::to_string(h.FileBytes()) + " bytes");
    if (bytes > h.FileBytes())
        return Fault(fault, "is damaged: it holds more bytes than its header says");
    return true;
}

// Only the first call opens the file and starts the CRC; later calls leave the read position
// alone. Check() must have set m_headerBytes before.
void PartReader::OpenRows()
{
    if (m_in.is_open())
        return;
    m_in.open(m_name, std::ios::binary);
    m_in.seekg(static_cast<std::streamoff>(m_headerBytes));
    m_crc = crc32_z(0, nullptr, 0);
}

bool PartReader::ReadRows(std::int32_t rows, std::vector<std::uint8_t>& rgb, std::vector<std::uint16_t>& wide,
                          std::vector<std::int32_t>& counts, std::string* fault)
{
    OpenRows();
    const PartHeader& h = m_header;
    // The caller must not ask for more rows in total than the header's range, or the trailer would
    // be read as pixels.
    m_bytes.resize(h.RowBytes() * static_cast<std::size_t>(rows));
    if (!m_in.read(reinterpret_cast<char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size())))
        return Fault(fault, "is truncated");
    m_crc = crc32_z(m_crc, m_bytes.data(), m_bytes.size());
    const std::size_t w = static_cast<std::size_t>(h.width);
    const bool deep = h.bits == 16;
    // Only the vector of the part's depth is filled; the other is emptied, as is counts for a part
    // without them.
    rgb.resize(deep ? 0 : 3 * w * static_cast<std::size_t>(rows));
    wide.resize(deep ? 3 * w * static_cast<std::size_t>(rows) : 0);
    counts.resize(h.counts ? w * static_cast<std::size_t>(rows) : 0);
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = m_bytes.data() + h.RowBytes() * static_cast<std::size_t>(r);
        const std::size_t first = 3 * w * static_cast<std::size_t>(r);
        if (deep)
            for (std::size_t k = 0; k < 3 * w; ++k)
                wide[first + k] = GetBig16(row + 2 * k);
        else
            std::copy(row, row + 3 * w, rgb.begin() + static_cast<std::ptrdiff_t>(first));
        const std::uint8_t* rowCounts = row + h.ColourBytes();
        for (std::size_t x = 0; h.counts && x < w; ++x)
            counts[w * static_cast<std::size_t>(r) + x] = static_cast<std::int32_t>(GetLittle32(rowCounts + 4 * x));
    }
    return true;
}

// Call this after the last row has been read: the trailer is taken from the current position, and
// m_crc must cover every row by then.
bool PartReader::CheckEnd(std::string* fault)
{
    OpenRows();  // for a part of no rows
    char trailer[PartTrailerBytes + 1] = {};
    if (!m_in.read(trailer, PartTrailerBytes) || std::string(trailer) != PartTrailer(m_crc))
        return Fault(fault, "is damaged: its rows do not match their checksum");
    return true;
}

}  // namespace zorvix
