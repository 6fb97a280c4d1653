// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main render draws on the window's own surface: the start-value
// picker and the parameter texts.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "engine/exploration_state.h"

namespace zorvix {

// The box of an ellipse given by two opposite corners in any order; the right
// and bottom edges are excluded.
[[nodiscard]] QRect EllipseBox(int x1, int y1, int x2, int y2);

// The disc's box: 100 pixels across around the picker centre.
[[nodiscard]] QRect PickerDiscBox(const ExplorationState& s);

// The z0 dot's box: 4 pixels across, 50 pixels standing for 1 in the plane.
[[nodiscard]] QRect StartValueDotBox(const ExplorationState& s);

// The disc in the light edge colour with a black outline, then the red dot.
void DrawPicker(QImage& surface, const ExplorationState& s, const QColor& light);

// Xo, Yo, Pxc, Pyc and dP, 4 significant digits, each written over its
// blanking text at the same top-left point.
struct ParameterText {
    int x, y;
    QString blank;
    QString text;
};
[[nodiscard]] std::vector<ParameterText> ParameterTexts(const ExplorationState& s, const std::string& separator);

void DrawParameterTexts(QImage& surface, const ExplorationState& s, const QFont& font, const std::string& separator);

}  // namespace zorvix
