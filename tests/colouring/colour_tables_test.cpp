// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>

#include "colouring/colouring_state.h"
#include "colouring/real48.h"

namespace zorvix {
namespace {

// Checks the colour tables that FillColourTables writes and the rounding of Real48. The tables are
// compared with one another and then with plain numbers, so an error shared by two tables is still
// caught. The Real48 cases run one parameterised test, each giving a number and the value that
// must be held after rounding to 40 significant bits.
TEST(ColourTables, DoubleColoursRepeatsBasicColours)
{
    ColouringState c;
    FillColourTables(c);
    for (std::size_t k = 0; k < 15; ++k) {
        EXPECT_EQ(c.DoubleColours[k], c.BasicColours[k]);
        EXPECT_EQ(c.DoubleColours[k + 15], c.BasicColours[k]);
    }
}

TEST(ColourTables, AltColoursDiffersOnlyInItsFirstEntries)
{
    ColouringState c;
    FillColourTables(c);
    // Red is the lowest byte, so 0x008080 is half green and half red, which makes olive.
    EXPECT_EQ(c.BasicColours[0], 0x008080u);
    EXPECT_EQ(c.BasicColours[1], 0x800080u);
    EXPECT_EQ(c.BasicColours[14], 0xFFFFFFu);
    EXPECT_EQ(c.AltColours[0], 0x00FFFFu);
    EXPECT_EQ(c.AltColours[1], 0xFFFFFFu);
    EXPECT_EQ(c.AltColours[2], 0x0000FFu);
    EXPECT_EQ(c.AltColours[3], 0x008000u);
    EXPECT_EQ(c.AltColours[5], 0xC0C0C0u);
    for (std::size_t k = 0; k < 15; ++k) {
        // Entry 4 is maroon in both tables, which is why the changed entries are 0 to 3 and 5
        // instead of an unbroken run.
        const bool differs = k <= 3 || k == 5;
        EXPECT_EQ(c.AltColours[k] != c.BasicColours[k], differs) << k;
    }
}

// The colours as 0x00BBGGRR numbers, not through the named constants, so a
// swapped constant shows too.
TEST(ColourTables, HoldTheirColoursInOrder)
{
    constexpr std::array<Colour, 15> basic = {
        0x008080,  // olive
        0x800080,  // purple
        0x800000,  // navy
        0x808000,  // teal
        0x000080,  // maroon
        0xFF00FF,  // fuchsia
        0xC0C0C0,  // silver
        0xFFFF00,  // aqua
        0x00FF00,  // lime
        0xFF0000,  // blue
        0x808080,  // grey
        0x0000FF,  // red
        0x008000,  // green
        0x00FFFF,  // yellow
        0xFFFFFF,  // white
    };
    // Silver stands twice in a row: entry 5 takes it in place of fuchsia, and entry 6 has it as in
    // the basic table.
    constexpr std::array<Colour, 15> alt = {
        0x00FFFF,  // yellow
        0xFFFFFF,  // white
        0x0000FF,  // red
        0x008000,  // green
        0x000080,  // maroon
        0xC0C0C0,  // silver
        0xC0C0C0,  // silver
        0xFFFF00,  // aqua
        0x00FF00,  // lime
        0xFF0000,  // blue
        0x808080,  // grey
        0x0000FF,  // red
        0x008000,  // green
        0x00FFFF,  // yellow
        0xFFFFFF,  // white
    };
    ColouringState c;
    FillColourTables(c);
    for (std::size_t k = 0; k < 15; ++k) {
        EXPECT_EQ(c.BasicColours[k], basic[k]) << "BasicColours " << k;
        EXPECT_EQ(c.AltColours[k], alt[k]) << "AltColours " << k;
        EXPECT_EQ(c.DoubleColours[k], basic[k]) << "DoubleColours " << k;
        EXPECT_EQ(c.DoubleColours[k + 15], basic[k]) << "DoubleColours " << k + 15;
    }
}

// A number to store and the exact value that must be read back. Both are Extended, so bits beyond
// the 40 kept can be written in the input.
struct Real48Case {
    const char* name;
    Extended drawn;
    Extended held;
};

// Lets GoogleTest print the case's name; two long numbers as raw bytes would say little.
void PrintTo(const Real48Case& c, std::ostream* os)
{
    *os << c.name;
}

class Real48Rounding : public testing::TestWithParam<Real48Case> {};

TEST_P(Real48Rounding, KeepsFortySignificantBits)
{
    // Compared exactly and not within a tolerance, since the cases differ from their results by
    // 2^-40 or less.
    EXPECT_EQ(Real48(GetParam().drawn).value(), GetParam().held) << GetParam().name;
}

// From 0.5 up to 1 the 40 bits step by 2^-40, so half a unit is 2^-41. Adding 2^-42 to 0.5 is a
// quarter of a step and is dropped, while 2^-41 is exactly half and goes up to 0.5 + 2^-40. 1 -
// 2^-42 lies a quarter step below 1 and rounds to 1, which needs the next exponent. Near 2^-30 the
// step shrinks in proportion, so the halfway case is again rounded up.
INSTANTIATE_TEST_SUITE_P(Cases, Real48Rounding,
                         testing::Values(Real48Case{"a multiple of 2^-32 is exact", 0x1.23456789p-1L, 0x1.23456789p-1L},
                                         Real48Case{"below half a unit rounds down", 0.5L + 0x1p-42L, 0.5L},
                                         // Ties to even would keep 0.5: the halfway case rounds away from zero.
                                         Real48Case{"a half unit rounds up", 0.5L + 0x1p-41L, 0.5L + 0x1p-40L},
                                         Real48Case{"above half a unit rounds up", 0.75L + 0x1p-41L + 0x1p-60L,
                                                    0.75L + 0x1p-40L},
                                         Real48Case{"the carry can raise the exponent", 1.0L - 0x1p-42L, 1.0L},
                                         Real48Case{"small values round at the same relative place",
                                                    0x1p-30L * (1 + 0x1p-40L), 0x1p-30L * (1 + 0x1p-39L)},
                                         Real48Case{"zero", 0, 0}));

}  // namespace
}  // namespace zorvix
