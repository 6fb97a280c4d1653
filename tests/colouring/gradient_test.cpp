// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "colouring/gradient.h"

namespace zorvix {
namespace {

// Checks the colour a cyclic gradient gives at a position, with its stops at 0, 1, 2 and so on,
// and the mixing and scaling of colours. Hand-worked positions cover wrapping, halfway points and
// non-finite input. A plain lookup built on std::fmod then serves as the reference for a large set
// of positions, many of them a few ulps from a multiple of the size. Colours are compared exactly,
// so a single channel off by one fails.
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

// The colour std::fmod's remainder gives, as a reference for the gradient's
// faster remainder.
Colour ByRemainder(const std::vector<Colour>& colours, double position)
{
    const auto size = static_cast<double>(colours.size());
    // fmod of an infinity is NaN, and converting NaN to an index is undefined, so these positions
    // take the first colour beforehand. The list must not be empty.
    if (!std::isfinite(position))
        return colours.front();
    double p = std::fmod(position, size);
    // fmod keeps the sign of its first argument: with 3 colours, -0.5 stays -0.5, and adding 3
    // gives 2.5, halfway from the last colour to the first.
    if (p < 0)
        p += size;
    // A tiny negative remainder is lost in the addition, as -1e-300 + 2 is exactly 2, and would
    // index past the last colour; such a position counts as the start.
    if (!(p < size))
        p = 0;
    const double whole = std::floor(p);
    const auto i = static_cast<std::size_t>(whole);
    return MixColours(colours[i], colours[(i + 1) % colours.size()], p - whole);
}

// Whole multiples of the size and their neighbours are where a rounded
// quotient lands on the wrong side; the rest are spread over every exponent.
TEST(Gradient, SameColoursAsTheExactRemainder)
{
    std::mt19937_64 random(25);
    for (const std::size_t size : {1U, 2U, 3U, 7U, 10U, 255U, 256U, 1000U, 65536U}) {
        std::vector<Colour> colours(size);
        for (Colour& c : colours)
            c = static_cast<Colour>(random() & 0xFFFFFF);
        const Gradient g(colours);
        // Doubles stop having fractions at 2^52; the one just below it still ends in .5.
        std::vector<double> positions{0,     -0.0,   0x1p52, std::nextafter(0x1p52, 0.0), 0x1p53, -0x1p52,
                                      1e300, -1e300, 5e-324};
        std::uniform_int_distribution<std::int64_t> whole(-100000, 100000);
        // Each round adds seven positions: the multiple itself and three neighbouring doubles on
        // either side. The products stay below 2^53 and so are exact.
        for (int k = 0; k < 20000; ++k) {
            const double at = static_cast<double>(whole(random)) * static_cast<double>(size);
            double below = at, above = at;
            for (int ulps = 0; ulps < 3; ++ulps) {
                below = std::nextafter(below, -HUGE_VAL);
                above = std::nextafter(above, HUGE_VAL);
                positions.insert(positions.end(), {below, above});
            }
            positions.push_back(at);
        }
        std::uniform_real_distribution<double> exponent(-60, 60), unit(0, 1);
        for (int k = 0; k < 20000; ++k)
            positions.push_back((unit(random) < 0.5 ? -1 : 1) * std::exp2(exponent(random)));
        for (const double p : positions)
            ASSERT_EQ(g.At(p), ByRemainder(colours, p)) << size << " colours at " << p;
    }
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
    // The halves are 1.5, 2.5 and 0.5, which go to 2, 2 and 0; rounding halves up would give 2, 3
    // and 1.
    EXPECT_EQ(MixColours(colours::Black, ComposeColour(3, 5, 1), 0.5), ComposeColour(2, 2, 0)) << "ties to even";
    EXPECT_EQ(MixColours(colours::Black, colours::White, 7), colours::White) << "clamped";
    EXPECT_EQ(ScaleColour(ComposeColour(200, 100, 10), 0.5), ComposeColour(100, 50, 5));
    EXPECT_EQ(ScaleColour(colours::White, -1), colours::Black);
}

}  // namespace
}  // namespace zorvix
