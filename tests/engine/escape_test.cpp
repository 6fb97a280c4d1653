// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/escape.h"
#include "engine/formulas.h"

namespace zorvix {
namespace {

// Pins down two things: how many steps EscapeCount reports, and which plane point a pixel maps to.
// Each test that needs a state starts from these defaults and changes only the fields it is about,
// then passes the state through KernelInputsOf or MainViewMapping. The counts are compared as
// exact integers, so a change in the limit test, the step order or the arithmetic shows up here.
ExplorationState Defaults()
{
    ExplorationState s;
    ResetToDefaults(s);
    return s;
}

// count is the index of the first z with |z|^2 of 4 or more, or nmax if none comes earlier.
struct EscapeCase {
    const char* name;
    Extended cre, cim;
    Extended xo, yo;
    std::int32_t nmax;
    std::int32_t count;
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Escape : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, CountsTheSteps)
{
    const EscapeCase& c = GetParam();
    ExplorationState s = Defaults();
    s.Xo = c.xo;
    s.Yo = c.yo;
    s.Nmax = c.nmax;
    EXPECT_EQ(EscapeCount(KernelInputsOf(s), c.cre, c.cim), c.count) << c.name;
}

// From 0 with c = 0.5 the orbit is 0.5, 0.75, 1.0625, 1.629, 3.153, so step 5 is the first
// outside; starting at 0.5 saves one step. With c = 1 and a limit of 2 the escape at step 2 gives
// the same number as never escaping, and only a limit of 3 tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Mandelbrot, Escape,
    testing::Values(EscapeCase{"c=1 reaches |z|^2 = 4 exactly after two steps", 1, 0, 0, 0, 100, 2},
                    EscapeCase{"c=-2 reaches |z|^2 = 4 after one step", -2, 0, 0, 0, 100, 1},
                    EscapeCase{"c=0 never escapes", 0, 0, 0, 0, 100, 100},
                    EscapeCase{"c=0.25 converges slowly and never escapes", 0.25L, 0, 0, 0, 1000, 1000},
                    EscapeCase{"c=i is periodic", 0, 1, 0, 0, 100, 100},
                    EscapeCase{"|z0|^2 = 4 exactly escapes before any step", 0.1L, 0.1L, 2, 0, 100, 0},
                    EscapeCase{"|z0|^2 above 4 escapes before any step", 0, 0, 1.5L, 1.5L, 100, 0},
                    EscapeCase{"reaching the limit on the last allowed step still counts Nmax", 1, 0, 0, 0, 2, 2},
                    EscapeCase{"the same point is coloured once Nmax is larger", 1, 0, 0, 0, 3, 2},
                    EscapeCase{"c=0.5 escapes after five steps from 0", 0.5L, 0, 0, 0, 100, 5},
                    EscapeCase{"and after four from z0=0.5", 0.5L, 0, 0.5L, 0, 100, 4}));

TEST(Escape, EveryKindKeepsTheOriginBounded)
{
    ExplorationState s = Defaults();
    for (std::uint8_t kind = FirstFractalKind; kind <= LastFractalKind; ++kind) {
        s.FractalKind = kind;
        // A count equal to Nmax means no escape. The braces turn the kind into an int, so a
        // failure prints a number and not a character.
        EXPECT_EQ(EscapeCount(KernelInputsOf(s), 0, 0), s.Nmax) << int{kind};
    }
}

TEST(Escape, CountsAreThoseOfExtendedArithmetic)
{
    // Pixel (141, 167) of the default view at Nmax 1000. In double arithmetic
    // this orbit never escapes within the limit; in extended it escapes at 848.
    ExplorationState s = Defaults();
    s.Nmax = 1000;
    const PlanePoint c = PixelToPoint(141, 167, MainViewMapping(s));
    EXPECT_EQ(EscapeCount(KernelInputsOf(s), c.re, c.im), 848);
}

TEST(PixelMapping, CornersAndCentreOfTheMainView)
{
    const ExplorationState s = Defaults();
    const PixelMapping m = MainViewMapping(s);

    const PlanePoint bottomLeft = PixelToPoint(s.ViewX0, s.ViewY0, m);
    // Exact equality is right here: at the origin pixel the distance is 0, so the step adds
    // nothing to the minimum.
    EXPECT_EQ(bottomLeft.re, s.Xmin);
    EXPECT_EQ(bottomLeft.im, s.Ymin);

    const PlanePoint centre = PixelToPoint(200, 150, m);
    // Doubles near 0.75 are about 1.1e-16 apart, so this tolerance demands that the value round to
    // exactly -0.75.
    EXPECT_NEAR(static_cast<double>(centre.re), -0.75, 1e-17);
    EXPECT_NEAR(static_cast<double>(centre.im), 0.0, 1e-17);

    const PlanePoint topRight = PixelToPoint(400, 0, m);
    EXPECT_NEAR(static_cast<double>(topRight.re), 0.75, 1e-17);
    EXPECT_NEAR(static_cast<double>(topRight.im), 1.5, 1e-17);
}

TEST(PixelMapping, RowsRunUpwardsFromTheBottomRow)
{
    const ExplorationState s = Defaults();
    // dy = 299 - 300 = -1 and StepY < 0: one step above Ymin.
    EXPECT_EQ(PixelToPlane(299, s.ViewY0, s.StepY, s.Ymin), -1.0L * s.StepY + s.Ymin);
    EXPECT_GT(PixelToPlane(299, s.ViewY0, s.StepY, s.Ymin), s.Ymin);
}

TEST(PixelMapping, WrappedFramePositionsMeasureFromTheirOrigin)
{
    // The empty gallery position starts at column 65331 (-205 read as signed).
    EXPECT_EQ(PixelToPlane(65331, 65331, 0.015L, -2.25L), -2.25L);
    // Only the difference counts: 65531 - 65331 is 200 columns, the same as from -205 to -5 in
    // signed 16-bit terms, which gives 0.75.
    EXPECT_EQ(PixelToPlane(65531, 65331, 0.015L, -2.25L), 200 * 0.015L + -2.25L);
}

}  // namespace
}  // namespace zorvix
