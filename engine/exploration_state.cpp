// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/exploration_state.h"

#include "engine/formula_table.h"

namespace zorvix {

Extended StepFor(Extended half, Coord16 from, Coord16 to) noexcept
{
    const std::int32_t pixels = std::int32_t{to} - std::int32_t{from};
    // The sign follows the direction: from 300 to 0 gives -300 pixels and a negative step. The two
    // ends must differ, or the divisor is zero.
    return (half * 2) / static_cast<Extended>(pixels);
}

void ComputeWindowMinimum(ExplorationState& s) noexcept
{
    s.Xmin = s.Pxc - s.dP;
    s.Ymin = s.Pyc - s.dPy;
}

void ComputeMainWindow(ExplorationState& s) noexcept
{
    ComputeWindowMinimum(s);
    s.StepX = StepFor(s.dP, s.ViewX0, s.ViewX1);
    s.StepY = StepFor(s.dPy, s.ViewY0, s.ViewY1);
}

void ResetToDefaults(ExplorationState& s) noexcept
{
    // Comes first, since it also clears what is not set below, such as the frame rectangle and
    // CurX.
    s = ExplorationState{};
    s.PickerCenterX = DefaultPickerCenterX;
    s.PickerCenterY = DefaultPickerCenterY;
    s.ViewX0 = 0;
    s.ViewX1 = 400;
    s.ViewY0 = 300;
    s.ViewY1 = 0;
    // Assigns the View base alone, so the rectangle set above survives; ComputeMainWindow then
    // needs both.
    static_cast<View&>(s) = StartView(FirstFractalKind);
    ComputeMainWindow(s);
    s.ColorSpread = 340;
    s.FrameIndex = -1;
    s.Started = 0;
    s.ColorMode = 1;
    s.RenderDone = 1;
    s.FirstStartDone = 0;
}

}  // namespace zorvix
