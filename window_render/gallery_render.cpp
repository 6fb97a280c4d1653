// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/gallery_render.h"

#include <QPainter>

#include "engine/escape.h"
#include "window_render/surface.h"

namespace zorvix {

// Draws the state as a small frame in one of the gallery's places and writes its captions below.
// The frame index alone fixes the place: index 3 gives m = 1 and d = 1, hence columns 205 to 405
// and rows 185 to 335. The render stores this rectangle and its steps in the state before it asks
// for counts, because the frame's grid layout is read from those fields.
FrameGeometry FrameAt(std::int32_t frameIndex) noexcept
{
    FrameGeometry g{};
    g.m = frameIndex % 2;
    g.d = frameIndex / 2;
    g.X0 = static_cast<Coord16>(FrameColumnPitch * g.m);
    g.X1 = static_cast<Coord16>(g.X0 + FrameSpanX);
    g.Y1 = static_cast<Coord16>(FrameRowPitch * g.d);
    g.Y0 = static_cast<Coord16>(g.Y1 + FrameSpanY);
    return g;
}

QPoint FrameTopLeft(const FrameGeometry& g) noexcept
{
    return {FrameColumnPitch * g.m, FrameRowPitch * g.d};
}

QRect FrameArea(const FrameGeometry& g) noexcept
{
    return {FrameTopLeft(g), QSize(FrameSpanX + 1, FrameSpanY + 1)};
}

QRect FrameCaptionStrip(const FrameGeometry& g) noexcept
{
    // Rows top + 152 to top + 184, which ends just above the next frame at top + 185.
    return {FrameTopLeft(g) + QPoint(0, FrameSpanY + 2), QSize(FrameSpanX + 1, 33)};
}

QImage NewGalleryPicture()
{
    QImage picture(GalleryWidth, GalleryHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

void WhitenGallery(QImage& picture)
{
    picture.fill(Qt::white);
}

namespace {

// Whether any of the frame's columns, wrapping modulo 65536, lies on the picture.
bool FrameOnPicture(Coord16 x0, const QImage& picture) noexcept
{
    // Index -1 starts at 65331 and ends at 65531, short of the wrap at 65536, so it counts as off
    // the picture.
    return x0 < picture.width() || std::int32_t{x0} + FrameSpanX > 0xFFFF;
}

}  // namespace

void RunGalleryRender(ExplorationState& s, ColouringState& c, PaletteSwitches boxes, QImage& picture,
                      CountSource& counts)
{
    const FrameGeometry g = FrameAt(s.FrameIndex);
    s.FrameX0 = g.X0;
    s.FrameX1 = g.X1;
    s.FrameY1 = g.Y1;
    s.FrameY0 = g.Y0;
    ComputeWindowMinimum(s);
    s.FrameStepX = StepFor(s.dP, s.FrameX0, s.FrameX1);
    s.FrameStepY = StepFor(s.dPy, s.FrameY0, s.FrameY1);
    // A frame wholly off the picture (the empty position) shows nothing: it
    // only leaves the pixel position where its loop would.
    const std::shared_ptr<CountGrid> grid = FrameOnPicture(s.FrameX0, picture) ? counts.FrameCounts(s) : nullptr;
    s.CurX = s.FrameX0;
    // The loops go by number of steps and not by comparing coordinates, which may wrap. They also
    // run without a grid, so CurX and CurY end the same either way: for index 0 at 201 and, one
    // below row 0, at 65535.
    for (std::int32_t column = 0; column <= FrameSpanX; ++column, ++s.CurX) {
        s.CurY = s.FrameY0;
        // Setting has to be clipped: the right-hand frames reach column 405, while the picture's
        // last column is 404.
        for (std::int32_t row = 0; row <= FrameSpanY; ++row, --s.CurY)
            if (grid)
                SetPixelClipped(picture, s.CurX, s.CurY,
                                PixelColour(ColourSettingsOf(s), c, boxes, grid->Peek(grid->IndexOf(column, row))));
    }
}

std::vector<CaptionText> FrameCaptions(const ExplorationState& s, const std::string& separator)
{
    const FrameGeometry g = FrameAt(s.FrameIndex);
    const int left = FrameTopLeft(g).x();
    const int top = FrameTopLeft(g).y();
    const auto real = [&separator](Extended v) { return FormatNumber(v, 3, separator); };
    // The x offsets are fixed and do not follow the text widths. Both lines start inside the strip
    // that DrawFrameCaptions wipes.
    return {
        {left, top + 155, QStringLiteral("K=%1;").arg(s.FractalKind)},
        {left + 30, top + 155, QStringLiteral("Nmax=%1;").arg(s.Nmax)},
        {left + 106, top + 155, QStringLiteral("Xo=") + real(s.Xo) + QLatin1Char(';')},
        {left + 156, top + 155, QStringLiteral("Yo=") + real(s.Yo)},
        {left, top + 170, QStringLiteral("Pxc=") + real(s.Pxc) + QLatin1Char(';')},
        {left + 60, top + 170, QStringLiteral(" Pyc=") + real(s.Pyc) + QLatin1Char(';')},
        {left + 130, top + 170, QStringLiteral(" dP=") + real(s.dP)},
    };
}

void DrawFrameCaptions(QImage& picture, const ExplorationState& s, const QFont& font, const std::string& separator)
{
    const FrameGeometry g = FrameAt(s.FrameIndex);
    QPainter p(&picture);
    // Wiped first, so that nothing of a longer earlier caption stays visible beside the new one.
    p.fillRect(FrameCaptionStrip(g), Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const CaptionText& t : FrameCaptions(s, separator))
        TextOut(p, t.x, t.y, t.text, Qt::white);
}

}  // namespace zorvix
