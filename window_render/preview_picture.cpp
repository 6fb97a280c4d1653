// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/preview_picture.h"

#include "colouring/pixel_colour.h"
#include "engine/escape.h"
#include "window_render/surface.h"

namespace zorvix {

// Renders the default exploration state at the given size by running the escape count and
// colouring once per pixel, all on local state and with default palette switches.
QImage DefaultViewPicture(QSize size)
{
    ExplorationState s;
    ResetToDefaults(s);
    ColouringState c;
    FillColourTables(c);
    const Extended stepX = (s.dP * 2) / size.width();
    const Extended stepY = (s.dPy * 2) / size.height();
    const Extended top = s.Pyc + s.dPy;
    QImage picture(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        const Extended cre = static_cast<Extended>(x) * stepX + s.Xmin;
        for (int y = 0; y < size.height(); ++y) {
            // Row 0 lies on the top edge, Pyc + dPy, and cim falls as y grows. The last row stops
            // one stepY short of the bottom edge.
            const Extended cim = top - static_cast<Extended>(y) * stepY;
            const Colour colour =
                PixelColour(ColourSettingsOf(s), c, PaletteSwitches{}, EscapeCount(KernelInputsOf(s), cre, cim));
            SetPixelClipped(picture, static_cast<Coord16>(x), static_cast<Coord16>(y), colour);
        }
    }
    return picture;
}

}  // namespace zorvix
