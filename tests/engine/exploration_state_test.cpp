// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/exploration_state.h"

namespace zorvix {
namespace {

TEST(ExplorationState, DefaultsAfterCreation)
{
    ExplorationState s;
    s.CurX = 7;  // every value not named by the defaults returns to zero
    ResetToDefaults(s);

    EXPECT_EQ(s.Pxc, -0.75L);
    EXPECT_EQ(s.Pyc, 0.0L);
    EXPECT_EQ(s.dP, 1.5L);
    EXPECT_EQ(s.dPy, 1.5L);
    EXPECT_EQ(s.Xo, 0.0L);
    EXPECT_EQ(s.Yo, 0.0L);
    EXPECT_EQ(s.Nmax, 100);
    EXPECT_EQ(s.EscapeLimit, 4.0L);
    EXPECT_EQ(s.FractalKind, 2);
    EXPECT_EQ(s.ColorMode, 1);
    EXPECT_EQ(s.ColorSpread, 340);
    EXPECT_EQ(s.FrameIndex, -1);
    EXPECT_EQ(s.PickerCenterX, 490);
    EXPECT_EQ(s.PickerCenterY, 400);
    EXPECT_EQ(s.ViewX0, 0);
    EXPECT_EQ(s.ViewX1, 400);
    EXPECT_EQ(s.ViewY0, 300);
    EXPECT_EQ(s.ViewY1, 0);
    EXPECT_EQ(s.Started, 0);
    EXPECT_EQ(s.FirstStartDone, 0);
    EXPECT_EQ(s.RenderDone, 1);
    EXPECT_EQ(s.CurX, 0);
    EXPECT_EQ(s.FrameStepX, 0.0L);
    EXPECT_EQ(s.FrameStepY, 0.0L);
}

TEST(ExplorationState, DerivedWindowIsRoundedToExtended)
{
    ExplorationState s;
    ResetToDefaults(s);
    EXPECT_EQ(s.Xmin, -2.25L);
    EXPECT_EQ(s.Ymin, -1.5L);
    EXPECT_EQ(s.StepX, 3.0L / 400.0L);
    EXPECT_EQ(s.StepY, -1.0L / 100.0L);
    // Rounded once to extended, not to double on the way.
    EXPECT_NE(s.StepY, static_cast<long double>(-0.01));
    EXPECT_NE(s.StepX, static_cast<long double>(3.0 / 400.0));
}

TEST(ExplorationState, StepTakesThePixelDifferenceAsSigned)
{
    // ViewY1 - ViewY0 is -300, not 65236.
    EXPECT_LT(StepFor(1.5L, 300, 0), 0.0L);
    EXPECT_EQ(StepFor(1.5L, 0, 200), 3.0L / 200.0L);
    // A frame whose columns wrapped past 65535 still spans 200 pixels.
    EXPECT_EQ(StepFor(1.5L, 65331, 65531), 3.0L / 200.0L);
}

}  // namespace
}  // namespace zorvix
