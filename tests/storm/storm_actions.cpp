// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/storm/storm_actions.h"

#include <array>

namespace zorvix::storm {
namespace {

// Describe indexes this table with the value of Act, so the entries must keep the enum's order,
// and a new move needs its name at the same place and a larger array size.
constexpr std::array<const char*, 24> ActNames = {
    "Start",
    "zoom press",
    "picker press",
    "Fractal item",
    "Color item",
    "Scaling button",
    "colour box",
    "spread slider",
    "Nmax slider",
    "frame up",
    "frame down",
    "Clear",
    "Edit > Copy",
    "Edit > Cut",
    "File > Save",
    "Save As named",
    "Save As cancelled",
    "Save As unwritable",
    "close answered No",
    "expose",
    "About",
    "Comments",
    "close answered Yes",
    "dive",
};

}  // namespace

std::string Describe(const Action& action)
{
    const auto index = static_cast<std::size_t>(action.act);
    // A value beyond the table still gives a readable text instead of a read past its end.
    std::string text = index < ActNames.size() ? ActNames[index] : "unknown move";
    return text + " (" + std::to_string(action.a) + ", " + std::to_string(action.b) + ")";
}

bool WaitsAtTheBound(const Action& action) noexcept
{
    switch (action.act) {
    case Act::Expose:
    case Act::Start:
    case Act::ZoomPress:
    case Act::PickerPress:
    case Act::ScalingButton:
    case Act::ColourBox:
    case Act::FrameUp:
    case Act::FrameDown:
    case Act::Clear: return true;
    case Act::SpreadSlider:
    // Only slider moves made by key (b = 1) wait; a drag (b = 0) does not. A new Act falls to the
    // default and counts as not waiting until it is listed.
    case Act::NmaxSlider: return action.b == 1;
    default: return false;
    }
}

}  // namespace zorvix::storm
