// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide exploration state: what is explored and how it is shown.
// Exactly one instance exists, owned by the main window and passed to every
// function that reads or writes it.

#include "engine/view.h"

namespace zorvix {

// The picker's centre in window pixels; the z0 disc is drawn around it and a
// press there picks z0 = 0.
inline constexpr Coord16 DefaultPickerCenterX = 490;
inline constexpr Coord16 DefaultPickerCenterY = 400;

// Glossary. The short names are the captions the window shows, so they stay.
// "Plane units" are the complex plane's; pixel positions are 16-bit and wrap.
//
//   name            what it is                                  unit          written by
// The view's fields (View, view.h):
//   Pxc, Pyc        centre of the main view                     plane         ResetToDefaults, RecentreOn (a
//                                                                             zoom click), SelectFractalKind
//   dP, dPy         half-width and half-height of the view;     plane         the same, and ApplyScaling
//                   always bit-identical to each other
//   Xo, Yo          start value z0 = Xo + i Yo                  plane         ResetToDefaults, PickStartValue
//                                                                             (a picker press), SelectFractalKind
//   Nmax            iteration limit, 100 ... 100000             iterations    ResetToDefaults, the Nmax slider
//   EscapeLimit     squared escape radius, |z|^2 > it escapes   plane^2       ResetToDefaults
//   FractalKind     formula, a kind of formula_table.h          -             ResetToDefaults, SelectFractalKind
// The window's own:
//   ColorMode       colour mode, 1 ... 13 (the Color menu)      -             ResetToDefaults, the Color menu
//   ColorSpread     colour spread, 1 ... 1000; 340 until the    -             ResetToDefaults, the spread slider
//                   spread slider first moves
//   ViewX0..ViewY1  the main view's pixel rectangle; ViewY0     view pixels   ResetToDefaults
//                   is its bottom row
//   FrameX0..Y1     the gallery frame being rendered; FrameY0   gallery       RunGalleryRender
//                   is its bottom row                           pixels
//   PickerCenterX/Y the picker's centre                         window pixels ResetToDefaults
//   FrameIndex      frame selector value - 2: -1 ... 5          -             the frame selector
//   CurX, CurY      the pixel the running render is at, shared  pixels        RunMainRender, RunGalleryRender
//                   by nested renders; wrap modulo 65536
//   Xmin, Ymin      bottom-left corner of the view              plane         ComputeWindowMinimum: both renders
//   StepX, StepY    plane units per main-view pixel; StepY is   plane/pixel   ComputeMainWindow: the main render,
//                   negative (rows run upwards from ViewY0)                   ResetToDefaults
//   FrameStepX/Y    the same for the gallery frame              plane/pixel   RunGalleryRender
//   Started         Start has been pressed at least once        0 or 1        the main window
//   FirstStartDone  the first Start's set-up has run            0 or 1        the main window
//   RenderDone      0 while a main render is under way          0 or 1        RunMainRender, the main window
struct ExplorationState : View {
    std::uint8_t ColorMode = 0;
    std::int32_t ColorSpread = 0;

    Coord16 ViewX0 = 0, ViewX1 = 0;
    Coord16 ViewY0 = 0, ViewY1 = 0;
    Coord16 FrameX0 = 0, FrameX1 = 0;
    Coord16 FrameY0 = 0, FrameY1 = 0;
    Coord16 PickerCenterX = 0, PickerCenterY = 0;

    std::int32_t FrameIndex = 0;
    Coord16 CurX = 0;
    Coord16 CurY = 0;  // wraps: a finished main render leaves it at 65535

    Extended Xmin = 0;
    Extended Ymin = 0;
    Extended StepX = 0;
    Extended StepY = 0;
    Extended FrameStepX = 0;
    Extended FrameStepY = 0;

    Flag Started = 0;
    Flag FirstStartDone = 0;
    Flag RenderDone = 0;
};

// The defaults the main window gives the state at creation: the picker
// centre, the view rectangle, the start view of the first formula with its
// derived window, the spread, mode and flags.
void ResetToDefaults(ExplorationState& s) noexcept;

// Xmin and Ymin, the window's bottom-left corner, as both renders compute it.
void ComputeWindowMinimum(ExplorationState& s) noexcept;

// Xmin, Ymin, StepX and StepY for the main view of the current centre and half-widths.
void ComputeMainWindow(ExplorationState& s) noexcept;

// (half * 2) / (to - from), the pixel difference taken as a signed integer.
[[nodiscard]] Extended StepFor(Extended half, Coord16 from, Coord16 to) noexcept;

}  // namespace zorvix
