#pragma once
// Drawing on the program's surfaces: pixels, and text on a filled background.

#include <QColor>
#include <QImage>
#include <QString>

#include "engine/types.h"

class QPainter;

namespace zorvix {

[[nodiscard]] constexpr QRgb ToQRgb(Colour c) noexcept
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Sets one pixel of a 32-bit image; a position outside the image is dropped.
inline void SetPixelClipped(QImage& image, Coord16 x, Coord16 y, Colour c) noexcept
{
    if (x < image.width() && y < image.height())
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = ToQRgb(c);
}

// Writes text with its top-left corner at (x, y) in the painter's font and pen,
// on a background cell filled with `background`.
void TextOut(QPainter& painter, int x, int y, const QString& text, const QColor& background);

// A real in the general number format, as text for a surface.
[[nodiscard]] QString FormatNumber(Extended value, int digits, const std::string& separator);

}  // namespace zorvix
