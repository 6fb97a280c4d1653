// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "colouring/gradient.h"

namespace zorvix {
namespace {

struct At {
    double position;
    Colour colour;
};

// Three stops: red, green (0x80 in the green byte), blue; halfway points
// round to nearest.
TEST(Gradient, CyclicAndLinearBetweenStops)
{
    const Gradient g({colours::Red, colours::Green, colours::Blue});
    for (const At& a :
         {At{0, colours::Red}, At{1, colours::Green}, At{2, colours::Blue}, At{3, colours::Red}, At{-1, colours::Blue},
          At{301, colours::Green}, At{0.5, ComposeColour(128, 64, 0)}, At{2.5, ComposeColour(128, 0, 128)},
          At{-0.5, ComposeColour(128, 0, 128)}, At{NAN, colours::Red}, At{HUGE_VAL, colours::Red}})
        EXPECT_EQ(g.At(a.position), a.colour) << a.position;
}

TEST(Gradient, OneColourAndNone)
{
    EXPECT_EQ(Gradient({colours::Teal}).At(0.7), colours::Teal);
    EXPECT_EQ(Gradient({}).At(5), colours::Black);
}

// Close to a whole position from below, the colour is close to that stop's.
TEST(Gradient, ContinuousAtTheStops)
{
    const Gradient g({colours::Black, colours::White});
    EXPECT_EQ(g.At(std::nextafter(1.0, 0.0)), colours::White);
    EXPECT_EQ(g.At(std::nextafter(2.0, 0.0)), colours::Black);
    EXPECT_EQ(g.At(-1e-300), colours::Black) << "a tiny negative position rounds to the top, which is the start";
    EXPECT_EQ(g.At(-1e-9), ComposeColour(0, 0, 0)) << "just below the start: nearly the first colour again";
}

TEST(MixColours, EndsAndRounding)
{
    EXPECT_EQ(MixColours(colours::Black, colours::White, 0), colours::Black);
    EXPECT_EQ(MixColours(colours::Black, colours::White, 1), colours::White);
    EXPECT_EQ(MixColours(colours::Black, ComposeColour(3, 5, 1), 0.5), ComposeColour(2, 2, 0)) << "ties to even";
    EXPECT_EQ(MixColours(colours::Black, colours::White, 7), colours::White) << "clamped";
    EXPECT_EQ(ScaleColour(ComposeColour(200, 100, 10), 0.5), ComposeColour(100, 50, 5));
    EXPECT_EQ(ScaleColour(colours::White, -1), colours::Black);
}

}  // namespace
}  // namespace zorvix
