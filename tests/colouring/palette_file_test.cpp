// SPDX-License-Identifier: GPL-3.0-or-later
// Palette files: GIMP palettes as Debian's mypaint-data ships them, Fractint
// maps, and the faults a file can have.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "colouring/palette_file.h"

namespace zorvix {
namespace {

// From the mypaint-data package (scripts/setup.sh installs it for the tests).
const std::filesystem::path MyPaintPalettes = "/usr/share/mypaint/palettes";

// A file that can't be read shows up as a non-empty error in the result; the callers assert on
// that first, with the package to install as the hint.
PaletteRead ReadMyPaint(const char* name)
{
    return ReadPalette((MyPaintPalettes / name).string());
}

// "Greyscale 16": sixteen greys evenly from black to white, 255 / 15 = 17 apart.
TEST(PaletteFile, GimpGreyscaleSixteen)
{
    const PaletteRead read = ReadMyPaint("Greys16.gpl");
    ASSERT_EQ(read.error, "") << "install mypaint-data";
    ASSERT_EQ(read.colours.size(), 16U);
    for (std::int64_t k = 0; k < 16; ++k)
        EXPECT_EQ(read.colours[static_cast<std::size_t>(k)], ComposeColour(17 * k, 17 * k, 17 * k)) << k;
}

// The Tango palette: seven hues and six aluminium greys, 27 colours; its
// first, Butter 1, is #fce94f, and Butter 3 #c4a000. Columns: and tabs.
TEST(PaletteFile, GimpTango)
{
    const PaletteRead read = ReadMyPaint("Tango_Palette.gpl");
    ASSERT_EQ(read.error, "") << "install mypaint-data";
    ASSERT_EQ(read.colours.size(), 27U);
    EXPECT_EQ(read.colours[0], ComposeColour(0xfc, 0xe9, 0x4f));
    EXPECT_EQ(read.colours[2], ComposeColour(0xc4, 0xa0, 0x00));
}

TEST(PaletteFile, EveryMyPaintPaletteReads)
{
    int files = 0;
    // directory_iterator throws on a missing folder, so this check comes before the loop and ends
    // the test with a readable hint.
    ASSERT_TRUE(std::filesystem::is_directory(MyPaintPalettes)) << "install mypaint-data";
    for (const auto& entry : std::filesystem::directory_iterator(MyPaintPalettes)) {
        if (entry.path().extension() != ".gpl")
            continue;
        ++files;
        const PaletteRead read = ReadPalette(entry.path().string());
        EXPECT_EQ(read.error, "") << entry.path();
        EXPECT_FALSE(read.colours.empty()) << entry.path();
    }
    // Without a minimum, a folder with no .gpl files would pass with nothing read.
    EXPECT_GE(files, 10);
}

// A Fractint map: colours alone, each line optionally followed by a comment.
TEST(PaletteFile, FractintMap)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zorvix-palette-test.map";
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // read. The five lines cover trailing comments, leading spaces, a CRLF ending and a blank
    // line, which adds no colour: four colours result.
    std::ofstream(path) << "0 0 0\n255 0 0  red\n  0 255 0\r\n\n0 0 255 blue ; third\n";
    const PaletteRead read = ReadPalette(path.string());
    // Removed before the assertions, since a failing ASSERT returns from the test at once.
    std::filesystem::remove(path);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.colours.size(), 4U);
    EXPECT_EQ(read.colours[0], colours::Black);
    EXPECT_EQ(read.colours[1], colours::Red);
    EXPECT_EQ(read.colours[2], colours::Lime);
    EXPECT_EQ(read.colours[3], colours::Blue);
}

// One faulty palette: name becomes the end of the test's name, text is the palette's content, and
// says is a part the error must contain.
struct Bad {
    const char* name;
    const char* text;
    const char* says;
};

// GoogleTest finds this by argument-dependent lookup and prints the name rather than the struct's
// bytes.
void PrintTo(const Bad& b, std::ostream* out)
{
    *out << b.name;
}

class BadPalette : public testing::TestWithParam<Bad> {};

// One line naming the file and, where it applies, the line.
TEST_P(BadPalette, NamesTheFileAndTheLine)
{
    const PaletteRead read = ParsePalette(GetParam().text, "p.gpl");
    // Colours read before the fault must not be returned either: above_255 has a good first line.
    EXPECT_TRUE(read.colours.empty());
    EXPECT_NE(read.error.find(GetParam().says), std::string::npos) << read.error;
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadPalette,
    testing::Values(Bad{"empty", "", "palette p.gpl holds no colours"},
                    Bad{"header_only", "GIMP Palette\nName: x\nColumns: 4\n# c\n", "holds no colours"},
                    Bad{"two_numbers", "GIMP Palette\nName: x\n1 2\n", "palette p.gpl, line 3: expected three"},
                    Bad{"above_255", "0 0 0\n256 0 0\n", "line 2: expected three whole numbers from 0 to 255"},
                    Bad{"negative", "0 -1 0\n", "line 1:"}, Bad{"fraction", "0 0.5 0\n", "line 1:"},
                    Bad{"glued_name", "1 2 3x\n", "line 1:"}, Bad{"word", "\n\nred green blue\n", "line 3:"},
                    Bad{"gimp_field_in_a_map", "Name: x\n0 0 0\n", "line 1:"},
                    Bad{"header_not_first", "0 0 0\nGIMP Palette\n", "line 2:"},
                    Bad{"huge_number", "99999999999999999999 0 0\n", "line 1:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteFile, NulByteIsNoColour)
{
    // The length is given because a string built from the bare literal would stop at the NUL and
    // lose the fault: 6 + 5 characters, the NUL and the newline make 13.
    const std::string text("0 0 0\n1 1 1\0\n", 13);
    EXPECT_NE(ParsePalette(text, "p.map").error.find("palette p.map, line 2:"), std::string::npos);
}

TEST(PaletteFile, TooManyColours)
{
    std::string text;
    // The <= writes one line more than the limit, and the error must name that line.
    for (std::size_t k = 0; k <= MaxPaletteColours; ++k)
        text += "1 2 3\n";
    EXPECT_NE(ParsePalette(text, "big.map").error.find("line 65537: more than 65536 colours"), std::string::npos);
}

TEST(PaletteFile, MissingFileAndFolder)
{
    const PaletteRead missing = ReadPalette("/no/such/palette.gpl");
    EXPECT_NE(missing.error.find("cannot read palette /no/such/palette.gpl"), std::string::npos) << missing.error;
    // A folder exists and on Linux can even be opened; it is reading from it that fails.
    const PaletteRead folder = ReadPalette(std::filesystem::temp_directory_path().string());
    EXPECT_NE(folder.error.find("cannot read palette"), std::string::npos) << folder.error;
}

}  // namespace
}  // namespace zorvix
