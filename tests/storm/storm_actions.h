// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the storm's user does to the main window, one value per move.

#include <cstdint>
#include <string>

namespace zorvix::storm {

enum class Act : std::uint8_t {
    Start,
    ZoomPress,      // a, b: view pixel
    PickerPress,    // a, b: window pixel
    FractalItem,    // a: the item's row of the formula table, from 0
    ColourItem,     // a: the item's row of the colour-mode table, from 0
    ScalingButton,  // a: one of the nine scaling buttons
    ColourBox,      // a: the red, green or blue box
    SpreadSlider,   // b = 0: dragged to a; b = 1: key a
    NmaxSlider,     // b = 0: dragged to a; b = 1: key a
    FrameUp,        // a: key, or 0 for the arrow
    FrameDown,      // a: key, or 0 for the arrow
    Clear,
    Copy,
    Cut,
    Save,             // a: the name given should the dialog open
    SaveAsConfirmed,  // a: which name
    SaveAsCancelled,
    SaveAsUnwritable,  // a name in a folder that does not exist
    CloseAnsweredNo,   // a = 0: the close box of the window; 1: File > Exit
    Expose,            // a = 0: the whole view; 1: a corner of it; 2: beside it
    About,
    Comments,
    CloseAnsweredYes,
    Dive,  // a: presses at 1/10 near the view's centre, one after another, down past 80 bits
};

struct Action {
    Act act = Act::Start;
    int a = 0;
    int b = 0;
};

[[nodiscard]] std::string Describe(const Action& action);

// Moves the window itself holds back while renders are nested as deep as
// they may go: those that arrive as mouse or key events, and the expose,
// whose paint of the view waits in the same way.
[[nodiscard]] bool WaitsAtTheBound(const Action& action) noexcept;

}  // namespace zorvix::storm
