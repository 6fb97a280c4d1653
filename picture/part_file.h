// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A part file: one band of a picture's rows, made by one piece of a job
// spread over many machines, and checked before it is joined with the rest.
//
// The split is fixed: band k of n holds rows floor(k H / n) up to
// floor((k + 1) H / n), so the bands' heights differ by at most one row and
// band 0 is at the top.
//
// The file is a short text header, the rows, and a trailer:
//
//     Zorvix part 1
//     program Zorvix 4.0
//     picture W H
//     band K N
//     rows FIRST COUNT
//     counts yes|no
//     depth 16           (only for 16 bits a colour component)
//     options kind=... (every option that changes a pixel, reals exactly)
//     <empty line>
//     COUNT rows, each 3 W bytes red, green, blue (6 W at depth 16, each
//     component high byte first), then with counts 4 W bytes of
//     little-endian 32-bit counts
//     end CRC            (CRC-32 of the rows' bytes, 8 hex digits, and a newline)
//
// `head -7` shows what a part holds (`head -8` at depth 16), and the rows
// are raw RGB that image tools read with the size given.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "picture/output_file.h"
#include "picture/picture_writers.h"

namespace zorvix {

// Which band of how many: --band K/N, with 0 <= K < N.
struct BandChoice {
    std::int32_t band = 0;
    std::int32_t bands = 1;
};

struct BandRange {
    std::int32_t firstRow = 0;
    std::int32_t rows = 0;
};

// Band `band` of `bands` (0 <= band < bands) of a picture `height` rows high.
[[nodiscard]] BandRange BandOf(std::int32_t height, std::int32_t band, std::int32_t bands) noexcept;

struct PartHeader {
    std::string program;  // as --version prints it
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t band = 0;
    std::int32_t bands = 1;
    BandRange range;
    bool counts = false;
    std::string options;
    int bits = 8;  // a colour component's: 8, or 16

    [[nodiscard]] std::string Text() const;
    [[nodiscard]] std::uint64_t ColourBytes() const noexcept
    {
        return (bits == 16 ? 6ull : 3ull) * std::uint64_t(width);
    }
    [[nodiscard]] std::uint64_t RowBytes() const noexcept
    {
        return ColourBytes() + (counts ? 4ull : 0ull) * std::uint64_t(width);
    }
    [[nodiscard]] std::uint64_t FileBytes() const;  // header, rows and trailer
};

// The header at the start of `text` (which holds at least its first 4096
// bytes, or the whole file), and its length; or nothing, with `*fault` set
// to what is wrong, such as "is not a part file".
[[nodiscard]] std::optional<std::pair<PartHeader, std::size_t>> ParsePartHeader(const std::string& text,
                                                                                std::string* fault);

inline constexpr std::size_t PartTrailerBytes = 13;  // "end XXXXXXXX\n"
// The longest header a part may have: its options carry a deep view's
// decimals with every digit.
inline constexpr std::size_t MaxPartHeaderBytes = std::size_t{16} << 20;

// The trailer for rows whose zlib CRC-32 is `crc`.
[[nodiscard]] std::string PartTrailer(unsigned long crc);

// Writes the part: its header, each band's rows as they come, the trailer.
[[nodiscard]] std::unique_ptr<BandWriter> PartWriter(OutputFile& file, const PartHeader& header);

// A part file read back. Check() reads and checks its header and size and
// keeps no file open, so that any number of parts can be checked before one
// is read; then its rows are read a slice at a time and checked against the
// trailer's checksum. A fault is one line naming the file, quoted.
class PartReader {
public:
    explicit PartReader(std::string name) : m_name(std::move(name)) {}

    // The format, the program that made it (as --version prints it, against
    // `program`), the band's rows and the file's size.
    [[nodiscard]] bool Check(const std::string& program, std::string* fault);

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] const PartHeader& Header() const noexcept { return m_header; }

    // The next `rows` rows: 3 W bytes of colour each into `rgb` (or, at
    // depth 16, 3 W components into `wide`, and `rgb` empty), and their
    // counts into `counts` (empty for a part without counts).
    [[nodiscard]] bool ReadRows(std::int32_t rows, std::vector<std::uint8_t>& rgb, std::vector<std::uint16_t>& wide,
                                std::vector<std::int32_t>& counts, std::string* fault);

    // After the last row: whether the rows match the trailer's checksum.
    [[nodiscard]] bool CheckEnd(std::string* fault);

private:
    bool Fault(std::string* fault, const std::string& what) const;
    void OpenRows();

    std::string m_name;
    PartHeader m_header;
    std::size_t m_headerBytes = 0;
    std::ifstream m_in;
    std::vector<std::uint8_t> m_bytes;
    unsigned long m_crc = 0;
};

}  // namespace zorvix
