// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "colouring/colour_draws.h"
#include "colouring/random_source.h"
#include "colouring/shuffles.h"

namespace zorvix {
namespace {

// Checks that colour draws survive a trip through text and that a malformed text is refused.
// Shuffles and factors drawn from a seeded generator are written by ColourDrawsText and read by
// ReadColourDraws into a second state, which must match the first. The text holds the two shuffles
// and the three factors; the band widths are not in it and follow from the number passed beside
// it, so both sides must use the same one.
TEST(ColourDraws, ReadBackAsTheSameShufflesAndFactors)
{
    for (const std::uint64_t seed : {1u, 7u, 20240613u}) {
        ColouringState drawn;
        EngineRandom random(seed);
        DrawShuffles(1000, drawn, random);
        DrawRandomFactors(drawn, random);
        ColouringState read;
        ASSERT_TRUE(ReadColourDraws(ColourDrawsText(drawn), 1000, read)) << ColourDrawsText(drawn);
        EXPECT_EQ(read.Shuffle15, drawn.Shuffle15);
        EXPECT_EQ(read.Shuffle30, drawn.Shuffle30);
        EXPECT_EQ(read.Band15Width, drawn.Band15Width);
        EXPECT_EQ(read.Band30Width, drawn.Band30Width);
        EXPECT_EQ(read.RandomRed, drawn.RandomRed);
        EXPECT_EQ(read.RandomGreen, drawn.RandomGreen);
        EXPECT_EQ(read.RandomBlue, drawn.RandomBlue);
    }
}

TEST(ColourDraws, RefuseAnythingElseAndLeaveTheStateAlone)
{
    const std::string s15 = "s15=0.1.2.3.4.5.6.7.8.9.10.11.12.13.14";
    const std::string s30 = "/s30=0.1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25.26.27.28.29";
    // Hexadecimal floats for 0.5, 0.25 and 0, which write a binary fraction without rounding.
    const std::string rgb = "/rgb=0x1p-1,0x1p-2,0x0p+0";
    ColouringState c;
    ASSERT_TRUE(ReadColourDraws(s15 + s30 + rgb, 280, c));
    // 15 bands of 20 and 30 bands of 10 both come to 300, enough for the 280 passed in.
    EXPECT_EQ(c.Band15Width, 20);
    EXPECT_EQ(c.Band30Width, 10);
    const ColouringState before = c;
    // Each text but the empty one departs from the good one in a single way. The factor with 45
    // significant bits has 1 bit before the point and 44 in its 11 hexadecimal digits, more than
    // the 40 a Real48 keeps.
    for (const std::string& bad : {
             std::string(""),
             s15 + s30,                                               // no factors
             s30 + s15 + rgb,                                         // out of order
             s15 + s30 + rgb + "/x=1",                                // an extra field
             "s15=1.1.2.3.4.5.6.7.8.9.10.11.12.13.14" + s30 + rgb,    // not a permutation
             "s15=0.1.2.3.4.5.6.7.8.9.10.11.12.13.15" + s30 + rgb,    // 15 is out of range
             "s15=0.1.2.3.4.5.6.7.8.9.10.11.12.13" + s30 + rgb,       // too short
             "s15=0.1.2.3.4.5.6.7.8.9.10.11.12.13.14.0" + s30 + rgb,  // too long
             "s15=00.1.2.3.4.5.6.7.8.9.10.11.12.13.14" + s30 + rgb,   // a leading zero
             s15 + s30 + "/rgb=0x1p+0,0x1p-2,0x0p+0",                 // a factor of 1
             s15 + s30 + "/rgb=-0x1p-1,0x1p-2,0x0p+0",                // negative
             s15 + s30 + "/rgb=0x1.00000000001p-1,0x1p-2,0x0p+0",     // 45 significant bits
             s15 + s30 + "/rgb=0x1p-1,0x1p-2",                        // two factors
             s15 + s30 + "/rgb=0x1p-1,0x1p-2,0x1p-3,0x1p-4",          // four
             s15 + s30 + "/rgb=0.5,0x1p-2,0x0p+0",                    // not hex
         }) {
        // Starts again from the good state for each text. The call passes 1000 and not 280, so a
        // width stored before the refusal could show against the old 20.
        ColouringState read = before;
        EXPECT_FALSE(ReadColourDraws(bad, 1000, read)) << bad;
        EXPECT_EQ(read.Shuffle15, before.Shuffle15) << bad;
        EXPECT_EQ(read.Band15Width, before.Band15Width) << bad;
    }
}

}  // namespace
}  // namespace zorvix
