// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide exploration state: what is explored and how it is shown.
// Exactly one instance exists, owned by the main window and passed to every
// function that reads or writes it.

#include "engine/types.h"

namespace zorvix {

struct ExplorationState {
    // Window of the plane and start value z0 = Xo + i*Yo.
    Extended Pxc = 0;  // centre, real part
    Extended Pyc = 0;  // centre, imaginary part
    Extended dP = 0;   // half-width along the real axis
    Extended dPy = 0;  // half-height; always bit-identical to dP
    Extended Xo = 0;
    Extended Yo = 0;

    // Iteration and appearance.
    std::int32_t Nmax = 0;  // 100 ... 100000
    Extended EscapeLimit = 0;  // squared escape radius
    std::uint8_t FractalKind = 0;  // 2 ... 10
    std::uint8_t ColorMode = 0;    // 1 ... 13
    std::int32_t ColorSpread = 0;  // 1 ... 1000; 340 until the spread slider first moves

    // Pixel rectangles. The main view is in view-widget pixels, a frame in gallery
    // pixels, the picker centre in window pixels.
    Coord16 ViewX0 = 0, ViewX1 = 0;
    Coord16 ViewY0 = 0, ViewY1 = 0;  // ViewY0 is the bottom row
    Coord16 FrameX0 = 0, FrameX1 = 0;
    Coord16 FrameY0 = 0, FrameY1 = 0;  // FrameY0 is the bottom row
    Coord16 PickerCenterX = 0, PickerCenterY = 0;

    std::int32_t FrameIndex = 0;  // selector value - 2: -1 ... 5
    Coord16 CurX = 0;  // loop position of whichever render runs; wraps
    Coord16 CurY = 0;  // wraps: a finished main render leaves it at 65535

    // Derived window, recomputed at fixed moments.
    Extended Xmin = 0;
    Extended Ymin = 0;
    Extended StepX = 0;
    Extended StepY = 0;  // negative: rows run upwards from ViewY0
    Extended FrameStepX = 0;
    Extended FrameStepY = 0;  // negative

    Flag Started = 0;
    Flag FirstStartDone = 0;
    Flag RenderDone = 0;  // 0 while a main render is under way
};

// The defaults the main window gives the state at creation, in this order:
// z0, picker centre, view rectangle, centre and half-widths, derived window,
// limits and kind, mode and RenderDone, and FirstStartDone last.
void ResetToDefaults(ExplorationState& s) noexcept;

// Xmin and Ymin, the window's bottom-left corner, as both renders compute it.
void ComputeWindowMinimum(ExplorationState& s) noexcept;

// Xmin, Ymin, StepX and StepY for the main view of the current centre and half-widths.
void ComputeMainWindow(ExplorationState& s) noexcept;

// (half * 2) / (to - from), the pixel difference taken as a signed integer.
[[nodiscard]] Extended StepFor(Extended half, Coord16 from, Coord16 to) noexcept;

}  // namespace zorvix
