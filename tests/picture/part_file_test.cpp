// SPDX-License-Identifier: GPL-3.0-or-later
// Part files written and read back in-process: the reader gives back every
// row and count the writer was given, and refuses a damaged part in one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "picture/part_file.h"

namespace zorvix {
namespace {

namespace fs = std::filesystem;

// Seven rows do not halve evenly: band 1 of 2 has 4 rows, which at 5 pixels each make 20 pixels
// and 60 colour components.
constexpr std::int32_t Width = 5;
constexpr std::int32_t Height = 7;

// Each test gets a folder of its own. Write makes a part file there and leaves what it wrote in
// the fields, which the tests then compare with what the reader returns.
class PartFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time apart. Names of
        // parameterised tests contain a slash, so the path can be two folders deep, which
        // create_directories allows.
        folder = fs::temp_directory_path()
                 / ("zorvix-part-" + std::to_string(::getpid()) + "-"
                    + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Band 1 of 2 (rows 3 to 6), its pixels and counts numbered from 0; at
    // 16 bits, components whose two bytes differ.
    std::string Write(bool counts, int bits = 8)
    {
        header = {"Zorvix 4.0", Width, Height, 1, 2, BandOf(Height, 1, 2), counts, "kind=2 centre=...", bits};
        const std::int32_t pixels = Width * header.range.rows;
        // Write may run several times in one test, so the values of the call before are cleared.
        rgb.clear();
        wide.clear();
        values.clear();
        for (std::int32_t i = 0; i < pixels; ++i) {
            rgb.insert(rgb.end(), {std::uint8_t(i), std::uint8_t(i + 100), std::uint8_t(255 - i)});
            // For pixel 1 the first component is 2316, bytes 9 and 12; read in the wrong byte
            // order it would come back as 3081.
            wide.insert(wide.end(), {std::uint16_t(i * 2311 + 5), std::uint16_t(65535 - i * 257), std::uint16_t(i)});
            // The counts run from -7 to 769550, so a reader that lost the sign or kept only 16
            // bits would be noticed.
            values.push_back(i * 40503 - 7);
        }
        const std::string name = (folder / "band.part").string();
        std::string error;
        auto file = OutputFile::Create(name, &error);
        EXPECT_TRUE(file) << error;
        auto writer = PartWriter(*file, header);
        // In two bands of the render, as zorvix-render hands them on.
        const std::size_t split = 3 * Width * 2;
        // Without counts the span is empty, whatever range is asked for.
        const auto countsFrom = [&](std::size_t first, std::size_t n) {
            return counts ? std::span<const std::int32_t>(values.data() + first, n) : std::span<const std::int32_t>();
        };
        // The calls go in this order: Begin, the bands from the top row down, End, and only then
        // Commit on the file. Both colour arrays are handed over at either depth.
        EXPECT_TRUE(writer->Begin());
        EXPECT_TRUE(writer->Band({3, 2, Width, {rgb.data(), split}, countsFrom(0, Width * 2), {wide.data(), split}}));
        EXPECT_TRUE(writer->Band({5,
                                  2,
                                  Width,
                                  {rgb.data() + split, rgb.size() - split},
                                  countsFrom(Width * 2, values.size() - Width * 2),
                                  {wide.data() + split, wide.size() - split}}));
        EXPECT_TRUE(writer->End());
        EXPECT_TRUE(file->Commit(&error)) << error;
        return name;
    }

    fs::path folder;
    // This and the vectors below describe the last part that Write made.
    PartHeader header;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint16_t> wide;
    std::vector<std::int32_t> values;
};

TEST_F(PartFile, ReadsBackEveryRowAndCountInAnySlices)
{
    for (const int bits : {8, 16})
        for (const bool counts : {true, false}) {
            PartReader reader(Write(counts, bits));
            std::string fault;
            ASSERT_TRUE(reader.Check("Zorvix 4.0", &fault)) << fault;
            EXPECT_EQ(reader.Header().Text(), header.Text());
            EXPECT_EQ(reader.Header().bits, bits);
            EXPECT_EQ(header.Text().find("depth 16") != std::string::npos, bits == 16);
            std::vector<std::uint8_t> allRgb, sliceRgb;
            std::vector<std::uint16_t> allWide, sliceWide;
            std::vector<std::int32_t> allCounts, sliceCounts;
            // Slices of 1 and 3 rows cover the 4 rows but do not line up with the writer's 2 and
            // 2, so the second slice crosses the border between its bands.
            for (const std::int32_t rows : {1, 3}) {
                ASSERT_TRUE(reader.ReadRows(rows, sliceRgb, sliceWide, sliceCounts, &fault)) << fault;
                allRgb.insert(allRgb.end(), sliceRgb.begin(), sliceRgb.end());
                allWide.insert(allWide.end(), sliceWide.begin(), sliceWide.end());
                allCounts.insert(allCounts.end(), sliceCounts.begin(), sliceCounts.end());
            }
            EXPECT_TRUE(reader.CheckEnd(&fault)) << fault;
            // The array of the depth not in use must come back empty, as must the counts if none
            // were written.
            EXPECT_EQ(allRgb, bits == 8 ? rgb : std::vector<std::uint8_t>{});
            EXPECT_EQ(allWide, bits == 16 ? wide : std::vector<std::uint16_t>{});
            EXPECT_EQ(allCounts, counts ? values : std::vector<std::int32_t>{});
        }
}

struct Damage {
    // It also becomes part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(const std::string& path)> apply;
    // A piece of text that the reader's message must contain.
    const char* says;
    bool atCheck;  // refused before any row is read; else by the rows' checksum
};

void PrintTo(const Damage& d, std::ostream* out)
{
    *out << d.name;
}

// The sum is formed in signed numbers so that a negative change shortens the file; the file must
// be at least that long.
void Resize(const std::string& path, std::intmax_t by)
{
    fs::resize_file(path, static_cast<std::uintmax_t>(static_cast<std::intmax_t>(fs::file_size(path)) + by));
}

// Overwrites bytes `from` the end of the header (negative: inside it).
void Overwrite(const std::string& path, const std::string& marker, std::ptrdiff_t from, const std::string& bytes)
{
    // Opening for both reading and writing keeps the contents; opening for writing alone would
    // empty the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // The iterators read the buffer directly and leave the stream's end flag unset, so the seek
    // and the write below still work.
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    // The offset counts from the first byte of the marker's first occurrence: "rows 3" with 5
    // lands on the 3. The marker must occur in the file.
    file.seekp(static_cast<std::streamoff>(text.find(marker)) + from);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The parameter comes in through WithParamInterface because TestWithParam would bring in a second
// testing::Test beside the fixture's.
class DamagedPart : public PartFile, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedPart, IsRefusedInOneLineThatNamesIt)
{
    const std::string name = Write(true);
    GetParam().apply(name);
    PartReader reader(name);
    std::string fault;
    bool whole = reader.Check("Zorvix 4.0", &fault);
    // This also demands that damage to the rows or the trailer passes Check, since it shows only
    // once the rows have been read.
    EXPECT_EQ(whole, !GetParam().atCheck) << fault;
    std::vector<std::uint8_t> slice;
    std::vector<std::uint16_t> wideSlice;
    std::vector<std::int32_t> counts;
    // CheckEnd runs only after all rows are read without a fault; either call may be the one that
    // refuses the part.
    if (whole)
        whole = reader.ReadRows(header.range.rows, slice, wideSlice, counts, &fault) && reader.CheckEnd(&fault);
    EXPECT_FALSE(whole);
    EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
    EXPECT_TRUE(fault.starts_with("'" + name + "'") || fault.starts_with("cannot read '" + name + "'")) << fault;
    EXPECT_NE(fault.find(GetParam().says), std::string::npos) << fault;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedPart,
    testing::Values(
        Damage{"gone", [](const std::string& p) { fs::remove(p); }, "cannot read", true},
        Damage{"a_byte_short", [](const std::string& p) { Resize(p, -1); }, "is truncated: ", true},
        Damage{"a_byte_more", [](const std::string& p) { Resize(p, 1); }, "holds more bytes than its header", true},
        Damage{"another_program", [](const std::string& p) { Overwrite(p, "4.0", 0, "3"); },
               "was made by Zorvix 3.0; this is Zorvix 4.0", true},
        Damage{"rows_not_its_bands", [](const std::string& p) { Overwrite(p, "rows 3", 5, "2"); },
               "its rows are not those of its band", true},
        Damage{"not_a_part", [](const std::string& p) { Overwrite(p, "Zorvix part", 0, "P6\n5 7"); },
               "is not a part file", true},
        Damage{"a_colour_changed", [](const std::string& p) { Overwrite(p, "\n\n", 2 + 3 * Width, "\x7f"); },
               "do not match their checksum", false},
        Damage{"a_count_changed", [](const std::string& p) { Overwrite(p, "\n\n", 2 + 3 * Width + 2, "\x01"); },
               "do not match their checksum", false},
        Damage{"trailer_changed",
               [](const std::string& p) {
                   std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
                   // This is the fifth byte of the trailer, so the header, the rows and the file's
                   // length stay as they were.
                   file.seekp(-static_cast<std::streamoff>(PartTrailerBytes) + 4, std::ios::end);
                   file.write("g", 1);
               },
               "do not match their checksum", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zorvix
