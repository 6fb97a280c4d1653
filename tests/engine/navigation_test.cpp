// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/escape.h"
#include "engine/navigation.h"

namespace zorvix {
namespace {

// Checks how presses and choices change an ExplorationState: which presses on the view and on the
// disc are accepted, where a press puts the centre or the start value, how a scaling choice
// changes the two half-widths, and which iteration limit a slider position gives. The tests that
// need a state begin with one set to the defaults and marked as started, then change just the flag
// or widths they are about. Acceptance is asked separately from the change itself, so the picker
// test calls PickStartValue only after AcceptsPickerClick has agreed.
ExplorationState Started()
{
    ExplorationState s;
    ResetToDefaults(s);
    s.Started = 1;
    s.FirstStartDone = 1;
    return s;
}

// Stricter than ==, which takes +0 and -0 as equal. It relies on the x87 layout, where the value
// fills the first ten bytes of the object.
bool SameBits(Extended a, Extended b)
{
    // Only the 80 value bits; the padding bytes of long double are not part of it.
    return std::memcmp(&a, &b, 10) == 0;
}

// The limits are those of a 400 by 300 view without its border: x = 1 and x = 399 are taken, x = 0
// and x = 400 are not, and y = 299 is taken but y = 300 is not.
TEST(ZoomClick, IsTakenOnlyStrictlyInsideTheView)
{
    const struct {
        int x, y;
        bool taken;
    } presses[] = {{0, 150, false},   {200, 0, false},   {1, 1, true},     {399, 299, true},
                   {400, 150, false}, {200, 300, false}, {-1, 150, false}, {200, -5, false}};
    const ExplorationState s = Started();
    for (const auto& p : presses)
        EXPECT_EQ(AcceptsZoomClick(s, p.x, p.y), p.taken) << p.x << "," << p.y;
}

TEST(ZoomClick, IsRefusedBeforeStartAndDuringARender)
{
    ExplorationState s = Started();
    s.RenderDone = 0;
    EXPECT_FALSE(AcceptsZoomClick(s, 200, 150));
    // Built afresh so that RenderDone is no longer 0 and Started alone can cause the second
    // refusal.
    s = Started();
    s.Started = 0;
    EXPECT_FALSE(AcceptsZoomClick(s, 200, 150));
}

TEST(ZoomClick, CentresOnThePointOfThePressedPixel)
{
    ExplorationState s = Started();
    RecentreOn(s, 399, 299);
    // The mapping is read after RecentreOn, so the equality also needs the recentring to leave
    // this pixel at the point that was stored.
    const PlanePoint c = PixelToPoint(399, 299, MainViewMapping(s));
    EXPECT_EQ(s.Pxc, c.re);
    EXPECT_EQ(s.Pyc, c.im);
}

struct ScalingCase {
    const char* name;
    Extended dP;
    Scaling choice;
    Extended expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed case instead
// of the bytes of the struct.
void PrintTo(const ScalingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScalingRules : public testing::TestWithParam<ScalingCase> {};

// Each limit is compared with the width before scaling, not with the result: 1.5 times 10 stays
// 1.5, but the value just below 1.5 grows to nearly 15. Likewise 1e-20 is kept, while its upper
// neighbour still shrinks to about 1e-21.
TEST_P(ScalingRules, ScaleBothHalfWidthsWithinTheirLimits)
{
    ExplorationState s = Started();
    s.dP = s.dPy = GetParam().dP;
    ApplyScaling(s, GetParam().choice);
    EXPECT_EQ(s.dP, GetParam().expected);
    EXPECT_TRUE(SameBits(s.dP, s.dPy));
}

const Extended JustBelow15 = std::nextafter(1.5L, 0.0L);

INSTANTIATE_TEST_SUITE_P(
    Cases, ScalingRules,
    testing::Values(ScalingCase{"1/2 halves", 1.5L, Scaling::Half, 0.75L},
                    ScalingCase{"1/10 uses the extended tenth", 1.5L, Scaling::OneTenth, 1.5L * 0.1L},
                    ScalingCase{"1/5 uses the extended fifth", 1.5L, Scaling::OneFifth, 1.5L * 0.2L},
                    ScalingCase{"3/4", 1.5L, Scaling::ThreeQuarters, 1.125L},
                    ScalingCase{"NO keeps the size", 1.5L, Scaling::None, 1.5L},
                    ScalingCase{"10 stops at 1.5", 1.5L, Scaling::Ten, 1.5L},
                    ScalingCase{"4/3 stops at 1.5", 1.5L, Scaling::FourThirds, 1.5L},
                    ScalingCase{"10 from just below 1.5", JustBelow15, Scaling::Ten, JustBelow15 * 10},
                    ScalingCase{"4/3 is the extended nearest to 4/3", 0.75L, Scaling::FourThirds,
                                0.75L * (4.0L / 3.0L)},
                    ScalingCase{"2 doubles", 0.5L, Scaling::Two, 1.0L}, ScalingCase{"5", 0.25L, Scaling::Five, 1.25L},
                    ScalingCase{"shrinking stops at 1e-20", 1e-20L, Scaling::OneTenth, 1e-20L},
                    ScalingCase{"shrinking goes on just above 1e-20", std::nextafter(1e-20L, 1.0L), Scaling::OneTenth,
                                std::nextafter(1e-20L, 1.0L) * 0.1L}));

TEST(ZoomClick, HalfWidthsStayIdenticalOverAnySequence)
{
    ExplorationState s = Started();
    const Scaling choices[] = {Scaling::OneTenth,      Scaling::FourThirds, Scaling::OneFifth, Scaling::Five,
                               Scaling::ThreeQuarters, Scaling::Ten,        Scaling::Half,     Scaling::Two};
    for (int round = 0; round < 40; ++round) {
        // Since 5 and 8 have no common factor, the index runs 0, 5, 2, 7, 4, 1, 6, 3 and repeats,
        // so 40 rounds apply each choice five times.
        ApplyScaling(s, choices[(round * 5) % 8]);
        ASSERT_TRUE(SameBits(s.dP, s.dPy)) << round;
        // A width just above 1e-20 may still be divided by ten and one just below 1.5 multiplied
        // by ten, hence bounds a factor of ten outside the limits.
        ASSERT_GT(s.dP, 1e-21L);
        ASSERT_LT(s.dP, 15.0L);
    }
}

TEST(Picker, TakesPressesStrictlyInsideTheDisc)
{
    // The disc is centred on pixel (490, 400) with a radius of 50 pixels, each worth 0.02, and y
    // grows upwards. For (520, 370) the offsets are 30 and 30, about 42.4 from the centre, so it
    // is taken as 0.6 and 0.6; (441, 449) is about 69.3 away and refused, though each offset alone
    // is below 50.
    const struct {
        int x, y;
        bool taken;
        Extended xo, yo;
    } presses[] = {{490, 400, true, 0, 0},
                   {539, 400, true, 49 * 0.02L, 0},
                   {490, 351, true, 0, 49 * 0.02L},
                   {441, 449, false, 0, 0},
                   {540, 400, false, 0, 0},
                   {490, 350, false, 0, 0},
                   {520, 370, true, 30 * 0.02L, 30 * 0.02L}};
    for (const auto& p : presses) {
        ExplorationState s = Started();
        ASSERT_EQ(AcceptsPickerClick(s, p.x, p.y), p.taken) << p.x << "," << p.y;
        if (!p.taken)
            continue;
        PickStartValue(s, p.x, p.y);
        EXPECT_EQ(s.Xo, p.xo);
        EXPECT_EQ(s.Yo, p.yo);
    }
    EXPECT_EQ(static_cast<double>(49 * 0.02L), 0.98);
    ExplorationState before = Started();
    before.Started = 0;
    EXPECT_FALSE(AcceptsPickerClick(before, 490, 400));
}

TEST(IterationLimit, TheSliderGivesTwentyFiveValues)
{
    // The values are 10^(p/8) rounded to an integer: p = 16 gives 100, p = 17 gives 133.35 and so
    // 133, and p = 40 gives 100000.
    const std::int32_t expected[] = {100,   133,   178,   237,   316,   422,   562,   750,   1000,
                                     1334,  1778,  2371,  3162,  4217,  5623,  7499,  10000, 13335,
                                     17783, 23714, 31623, 42170, 56234, 74989, 100000};
    for (int p = 16; p <= 40; ++p)
        EXPECT_EQ(NmaxForPosition(p), expected[p - 16]) << p;
}

}  // namespace
}  // namespace zorvix
