// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/window_surface.h"

#include <QPainter>
#include <cmath>

#include "window_render/surface.h"

namespace zorvix {

// Paints the start-value picker and the parameter texts onto an image, working from the
// exploration state passed in. The box functions turn the picker centre and start value into
// rectangles. The picker is painted disc first, so that the dot stays on top.
QRect EllipseBox(int x1, int y1, int x2, int y2)
{
    // QRect built from two points includes both corners, hence the -1: x from 10 to 14 covers
    // pixels 10 to 13, a width of 4.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

QRect PickerDiscBox(const ExplorationState& s)
{
    const int cx = s.PickerCenterX;
    const int cy = s.PickerCenterY;
    return EllipseBox(cx - 50, cy + 50, cx + 50, cy - 50);
}

QRect StartValueDotBox(const ExplorationState& s)
{
    // Rounded to nearest, ties to even.
    const int mx = s.PickerCenterX + static_cast<int>(std::llrint(s.Xo * 50));
    // Image y grows downwards, so Yo is subtracted: Yo = 0.5 puts the dot's centre 25 pixels above
    // the picker centre.
    const int my = s.PickerCenterY - static_cast<int>(std::llrint(s.Yo * 50));
    return EllipseBox(mx - 2, my + 2, mx + 2, my - 2);
}

void DrawPicker(QImage& surface, const ExplorationState& s, const QColor& light)
{
    QPainter p(&surface);
    p.setPen(Qt::black);
    p.setBrush(light);
    const QRect disc = PickerDiscBox(s);
    p.drawEllipse(disc.adjusted(0, 0, -1, -1));  // the pen's outline covers the last row and column
    p.setPen(QColor(255, 0, 0));
    p.setBrush(QColor(255, 0, 0));
    const QRect dot = StartValueDotBox(s);
    p.drawEllipse(dot.adjusted(0, 0, -1, -1));
}

std::vector<ParameterText> ParameterTexts(const ExplorationState& s, const std::string& separator)
{
    const auto number = [&separator](Extended v) { return FormatNumber(v, 4, separator); };
    return {
        {454, 474, QStringLiteral(" Xo =            "), QStringLiteral(" Xo = ") + number(s.Xo)},
        {454, 494, QStringLiteral(" Yo =            "), QStringLiteral(" Yo = ") + number(s.Yo)},
        {54, 454, QStringLiteral(" dp =                      "), QStringLiteral(" Pxc = ") + number(s.Pxc)},
        {54, 474, QStringLiteral(" dp =                      "), QStringLiteral(" Pyc = ") + number(s.Pyc)},
        {56, 520, QStringLiteral(" d P =                   "), QStringLiteral(" d P = ") + number(s.dP)},
    };
}

void DrawParameterTexts(QImage& surface, const ExplorationState& s, const QFont& font, const std::string& separator)
{
    QPainter p(&surface);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const ParameterText& t : ParameterTexts(s, separator)) {
        // The padded blank goes first because the second call fills only the new text's own width,
        // which would leave the tail of a longer earlier value showing.
        TextOut(p, t.x, t.y, t.blank, Qt::white);
        TextOut(p, t.x, t.y, t.text, Qt::white);
    }
}

}  // namespace zorvix
