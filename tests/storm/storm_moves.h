// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the moves and the checks of their effects.

#include <QAction>
#include <QMenu>
#include <QSlider>
#include <vector>

namespace zorvix::storm {

// A menu's items in their order, without the separators.
[[nodiscard]] std::vector<QAction*> MenuItems(const QMenu& menu);

// Where a key press takes a slider, by the keys' documented steps.
[[nodiscard]] int SliderAfterKey(const QSlider& slider, int key);

}  // namespace zorvix::storm
