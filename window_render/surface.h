// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing on the program's surfaces: pixels, and text on a filled background.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>

#include "engine/types.h"

class QPainter;

namespace zorvix {

[[nodiscard]] constexpr QRgb ToQRgb(Colour c) noexcept
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Sets one pixel of a 32-bit image; a position outside the image is dropped.
// Returns whether the pixel was set.
inline bool SetPixelClipped(QImage& image, Coord16 x, Coord16 y, Colour c) noexcept
{
    if (x >= image.width() || y >= image.height())
        return false;
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = ToQRgb(c);
    return true;
}

// The smallest rectangle holding every pixel added since it was last taken:
// what a widget has to show again of its surface, and no more.
class ChangedArea {
public:
    void Add(int x, int y) noexcept
    {
        m_left = std::min(m_left, x);
        m_right = std::max(m_right, x);
        m_top = std::min(m_top, y);
        m_bottom = std::max(m_bottom, y);
    }
    [[nodiscard]] bool IsEmpty() const noexcept { return m_left > m_right; }
    [[nodiscard]] QRect Take() noexcept
    {
        const QRect area = IsEmpty() ? QRect() : QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom));
        Clear();
        return area;
    }
    void Clear() noexcept { *this = ChangedArea(); }

private:
    int m_left = 1 << 30, m_right = -1, m_top = 1 << 30, m_bottom = -1;
};

// Writes text with its top-left corner at (x, y) in the painter's font and pen,
// on a background cell filled with `background`.
void TextOut(QPainter& painter, int x, int y, const QString& text, const QColor& background);

// A real in the general number format, as text for a surface.
[[nodiscard]] QString FormatNumber(Extended value, int digits, const std::string& separator);

}  // namespace zorvix
