// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main-view render: window, shuffles, picker and texts, factors, then every
// pixel of the 401 x 301 view, column by column from the left, each column from
// the bottom row up.

#include "colouring/pixel_colour.h"
#include "colouring/random_source.h"
#include "engine/exploration_state.h"
#include "window_render/count_source.h"

namespace zorvix {

// What the render needs from the window that shows it.
class MainRenderHost {
public:
    virtual ~MainRenderHost() = default;
    // The start-value disc with its z0 dot, on the window's own surface.
    virtual void DrawPicker(const ExplorationState& s) = 0;
    // The five parameter texts beside the view.
    virtual void DrawParameterTexts(const ExplorationState& s) = 0;
    // Sets a pixel of the view; positions outside the 400 x 300 surface are dropped.
    virtual void SetViewPixel(Coord16 x, Coord16 y, Colour c) = 0;
    // The colour check boxes as they are now.
    [[nodiscard]] virtual PaletteSwitches Palette() = 0;
    // Runs all pending window events; true once the program is terminating.
    [[nodiscard]] virtual bool PumpEvents() = 0;
};

// The view surface; positions outside it are dropped.
inline constexpr std::int32_t ViewWidth = 400;
inline constexpr std::int32_t ViewHeight = 300;

// Everything is read from the state at the moment of use, so handlers run by
// the pump (with Nmax above 100) take effect from the next pixel. Only the
// remaining column and row counts, the column's cre and the count grid are
// private; the pixel position is the shared CurX/CurY, so after a nested
// render this one carries on from where that one left them. Once a nested
// render has moved them, this one stops as soon as none of the pixels it still
// has to do can land on the view (after a nested main render none can): those
// would only be counted and dropped. It then leaves CurX/CurY where the rest
// of its loop would have, and the colouring has nothing else that outlives a
// pixel (its scratch values are written before they are read, for each pixel).
// docs/architecture.md draws a nested render as one call stack.
void RunMainRender(ExplorationState& s, ColouringState& c, RandomSource& random, MainRenderHost& host,
                   CountSource& counts);

// Whether any pixel still to do lands on the view: the `rowsLeft` rows above
// (CurX, CurY) in the column in hand, then `columnsLeft` full columns to the
// right of it, every position wrapping modulo 65536.
[[nodiscard]] bool RestCanLandOnView(const ExplorationState& s, std::int32_t rowsLeft,
                                     std::int32_t columnsLeft) noexcept;

}  // namespace zorvix
