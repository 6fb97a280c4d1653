// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <numeric>

#include "colouring/pixel_colour.h"

namespace zorvix {
namespace {

// Checks the colour a pixel gets from its count across the colouring modes. Make builds a pair of
// settings and tables, the tests adjust it, and PixelColour is asked for one count at a time.
// Expected colours are written as 0x00BBGGRR. Band widths and shuffles are set by hand instead of
// drawn, so the results are fixed. The tables are also written to: in Colours mode PixelColour
// leaves its index and blue switch in them, and the last test reads those back.
struct Palette {
    ExplorationState s;
    ColouringState c;
};

Palette Make(std::uint8_t mode, std::int32_t nmax)
{
    Palette u;
    // The defaults come first so that they can't undo the mode and Nmax set below. The band widths
    // use whole division: Nmax 100 gives 7 and 3.
    ResetToDefaults(u.s);
    u.s.ColorMode = mode;
    u.s.Nmax = nmax;
    FillColourTables(u.c);
    u.c.Band15Width = nmax / 14;
    u.c.Band30Width = nmax / 28;
    // Shuffles that differ from the identity, so a missing lookup shows.
    for (std::int32_t k = 0; k < 15; ++k)
        u.c.Shuffle15[static_cast<std::size_t>(k)] = (k + 4) % 15;
    for (std::int32_t k = 0; k < 30; ++k)
        u.c.Shuffle30[static_cast<std::size_t>(k)] = 29 - k;
    return u;
}

// The third switch is blue: at count 50 it alone turns 0x004BEE into 0x074BEE. The RB and GB cases
// expect a blue byte of 0xCC with this switch clear, so those modes must not depend on it.
constexpr PaletteSwitches RedGreen{true, true, false};
constexpr PaletteSwitches AllBoxes{true, true, true};
constexpr PaletteSwitches NoBoxes{false, false, false};

struct ColourCase {
    const char* name;
    std::uint8_t mode;
    std::int32_t nmax;
    std::int32_t spread;
    PaletteSwitches boxes;
    std::int32_t count;
    Colour colour;
};

// Case names hold spaces and commas, which GoogleTest doesn't allow in test names, so they are
// only printed and the suite numbers its cases.
void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModeColour : public testing::TestWithParam<ColourCase> {};

TEST_P(ModeColour, IsExact)
{
    const ColourCase& k = GetParam();
    Palette u = Make(k.mode, k.nmax);
    u.s.ColorSpread = k.spread;
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, k.boxes, k.count), k.colour) << k.name;
}

// Halves round to even: 76.5 gives 76 = 0x4C, and 25.5 gives 26 = 0x1A. The wrapped 65431 is 65536
// - 105, and its low byte 151 = 0x97 is the green. Special 2 changes band at 36, not at
// Band30Width = 35: 35 * 28 / 1000 is 0.98 and 36 * 28 / 1000 is 1.008. Repeats follow the length
// of the table: 27 mod 15 = 12 and 111 mod 30 = 21.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeColour,
    testing::Values(
        ColourCase{"Colors, count 0: t = -105 wraps to 65431", ModeColours, 100, 340, RedGreen, 0, 0x0097E6},
        ColourCase{"Colors, count 0 with BLUE", ModeColours, 100, 340, AllBoxes, 0, 0x8F97E6},
        ColourCase{"Colors, count 50", ModeColours, 100, 340, RedGreen, 50, 0x004BEE},
        ColourCase{"Colors, count 50 with BLUE", ModeColours, 100, 340, AllBoxes, 50, 0x074BEE},
        ColourCase{"Colors, t = 230.5 rounds to even", ModeColours, 100, 29, AllBoxes, 50, 0x17E6FC},
        ColourCase{"Colors with every box clear", ModeColours, 100, 340, NoBoxes, 37, 0x000000},
        ColourCase{"RG, count 99", ModeRG, 100, 340, RedGreen, 99, 0x00CCF8},
        ColourCase{"RG, 76.5 rounds to even", ModeRG, 4217, 340, RedGreen, 1581, 0x004CFD},
        ColourCase{"RB, count 99", ModeRB, 100, 340, RedGreen, 99, 0xCC00F8},
        ColourCase{"GB, count 99", ModeGB, 100, 340, RedGreen, 99, 0xCCF800},
        ColourCase{"Gray, count 1", ModeGray, 100, 340, RedGreen, 1, 0x151515},
        ColourCase{"Gray, count 99", ModeGray, 100, 340, RedGreen, 99, 0xF8F8F8},
        ColourCase{"RGB, blue 25.5 rounds to even", ModeRGB, 100, 340, RedGreen, 99, 0x1AF6EC},
        ColourCase{"RG, count 0", ModeRG, 100, 340, RedGreen, 0, 0},
        ColourCase{"RB, count 0", ModeRB, 100, 340, RedGreen, 0, 0},
        ColourCase{"GB, count 0", ModeGB, 100, 340, RedGreen, 0, 0},
        ColourCase{"RGB, count 0", ModeRGB, 100, 340, RedGreen, 0, 0},
        ColourCase{"Gray, count 0", ModeGray, 100, 340, RedGreen, 0, 0},
        ColourCase{"Special 2, first band", ModeSpecial2, 1000, 340, RedGreen, 35, 0x008080},
        ColourCase{"Special 2, second band", ModeSpecial2, 1000, 340, RedGreen, 36, 0x800080},
        ColourCase{"Special 2, band 15 starts the table again", ModeSpecial2, 1000, 340, RedGreen, 540, 0x008080},
        ColourCase{"Special 2, last band 27 is entry 12", ModeSpecial2, 1000, 340, RedGreen, 999, 0x008000},
        ColourCase{"Special 4, first band", ModeSpecial4, 1000, 340, RedGreen, 8, 0x008080},
        ColourCase{"Special 4, second band", ModeSpecial4, 1000, 340, RedGreen, 9, 0x800080},
        ColourCase{"Special 4, index 15 is olive again", ModeSpecial4, 1000, 340, RedGreen, 135, 0x008080},
        ColourCase{"Special 4, index 111 is entry 21", ModeSpecial4, 1000, 340, RedGreen, 999, 0xC0C0C0}));

TEST(PixelColour, TheLimitIsBlackInEveryMode)
{
    // Counting through the modes needs their values to be consecutive, with these two at the ends.
    for (std::uint8_t mode = ModeColours; mode <= ModeSpecial4; ++mode) {
        Palette u = Make(mode, 100);
        // Special 3 needs a factor above 0, or count 99 would be black too; 0.5 * 255 * 99 =
        // 12622.5 gives 12622, which is 78 mod 256.
        u.c.RandomRed = Real48(0.5L);
        EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, AllBoxes, 100), colours::Black) << int{mode};
        EXPECT_NE(PixelColour(ColourSettingsOf(u.s), u.c, AllBoxes, 99), colours::Black) << int{mode};
    }
}

TEST(PixelColour, Special1CyclesThroughFiveColours)
{
    Palette u = Make(ModeSpecial1, 100);
    // The sixth entry repeats the first: count 5 is back at the start of the cycle.
    const Colour expected[] = {0xFFFFFF, 0x008080, 0x00FFFF, 0x0000FF, 0x808080, 0xFFFFFF};
    for (std::int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, i), expected[i]) << i;
}

TEST(PixelColour, Special3MultipliesTheFactorsBy255AndTheCount)
{
    Palette u = Make(ModeSpecial3, 100);
    u.c.RandomRed = Real48(0.5L);     // 0.5 * 255 * 3 = 382.5: even 382, 126 mod 256
    u.c.RandomGreen = Real48(0.25L);  // 191.25: 191
    u.c.RandomBlue = Real48(0);
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 3), ComposeColour(126, 191, 0));
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 0), colours::Black);
}

TEST(PixelColour, RandomModesGoThroughTheShuffles)
{
    Palette u = Make(ModeRandom1, 100);  // bands of 7
    // Counts 0 to 6 share band 0, and Shuffle15[0] is 4. Both 98 and 99 fall in band 14, the last
    // entry of the shuffle.
    const Colour first = u.c.BasicColours[static_cast<std::size_t>(u.c.Shuffle15[0])];
    for (std::int32_t i = 0; i <= 6; ++i)
        EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, i), first) << i;
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 98),
              u.c.BasicColours[static_cast<std::size_t>(u.c.Shuffle15[14])]);
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 99),
              u.c.BasicColours[static_cast<std::size_t>(u.c.Shuffle15[14])]);

    u.s.ColorMode = ModeRandom2;
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 7),
              u.c.AltColours[static_cast<std::size_t>(u.c.Shuffle15[1])]);

    u.s.ColorMode = ModeRandom3;  // bands of 3
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 5),
              u.c.DoubleColours[static_cast<std::size_t>(u.c.Shuffle30[1])]);
}

TEST(PixelColour, BandsBeyondTheShuffleContinueItsCycle)
{
    // Random 3 at Nmax 100: band index 33 for count 99.
    Palette u = Make(ModeRandom3, 100);
    // 33 mod 30 = 3, so the table entry is Shuffle30[3] = 26.
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 99),
              u.c.DoubleColours[static_cast<std::size_t>(u.c.Shuffle30[3])]);

    // Nmax raised to 100000 after a render at 100: band index 99999 div 7 = 14285.
    u.s.ColorMode = ModeRandom1;
    // Only Nmax changes; Band15Width stays 7, and 14285 mod 15 = 5 picks Shuffle15[5] = 9.
    u.s.Nmax = 100000;
    EXPECT_EQ(PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 99999),
              u.c.BasicColours[static_cast<std::size_t>(u.c.Shuffle15[14285 % 15])]);
}

TEST(PixelColour, ColoursModeReadsTheBoxesForEveryPixel)
{
    Palette u = Make(ModeColours, 100);
    (void)PixelColour(ColourSettingsOf(u.s), u.c, AllBoxes, 50);
    EXPECT_EQ(u.c.ColourIndex, 75);
    EXPECT_EQ(u.c.UseBlue, 1);
    (void)PixelColour(ColourSettingsOf(u.s), u.c, RedGreen, 50);
    // A clear box has to reset the switch that the previous call left set in the same tables.
    EXPECT_EQ(u.c.UseBlue, 0);
}

}  // namespace
}  // namespace zorvix
