/*
 * Renders the default view at a requested size from freshly reset local state, pixel by pixel on
 * the calling thread, passing each escape count through PixelColor.
 */
#include "render/preview_picture.h"

#include "colouring/pixel_color.h"
#include "engine/escape.h"
#include "render/surface.h"

namespace zorvix {

QImage DefaultViewPicture(QSize size)
{
    ExplorationState s;
    ResetToDefaults(s);
    ColouringState c;
    FillColorTables(c);
    QImage picture(size, QImage::Format_RGB32);
    // Image rows run downwards while the imaginary part grows upwards, so the y step is negative
    // and the last value is the top edge.
    const PixelMapping m{0, 0, (s.dP * 2) / size.width(), -(s.dPy * 2) / size.height(), s.Xmin, s.Pyc + s.dPy};
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const PlanePoint p = PixelToPoint(static_cast<Coord16>(x), static_cast<Coord16>(0), m);
            const Extended cim = m.Ymin + static_cast<Extended>(y) * m.SY;
            const Colour colour = PixelColor(s, c, PaletteSwitches{}, EscapeCount(s, p.re, cim));
            SetPixelClipped(picture, static_cast<Coord16>(x), static_cast<Coord16>(y), colour);
        }
    }
    return picture;
}

}  // namespace zorvix
