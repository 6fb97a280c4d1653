// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The view as the plain kernel and the colouring make it, for comparing with
// what a render drew.

#include <QImage>
#include <QPoint>
#include <optional>

#include "engine/escape.h"
#include "ui/main_window.h"
#include "window_render/deep_view.h"
#include "window_render/surface.h"

namespace zorvix::testing_support {

// Every visible pixel of the view in the colour of its count, for the
// window's state, colouring and palette boxes as they are now.
inline QImage EngineView(MainWindow& form)
{
    ExplorationState s = form.State();
    ComputeMainWindow(s);
    ColouringState c = form.Colouring();  // the colouring keeps scratch values per pixel
    const PaletteSwitches palette = form.Palette();
    QImage view(ViewWidth, ViewHeight, QImage::Format_RGB32);
    if (form.Deep() && form.Deep()->Shows(s)) {  // past 80 bits: the certified counts of the exact view
        CertifiedPicture picture(ExactViewOf(*form.Deep(), s), 1, nullptr);
        for (int x = 0; x < ViewWidth; ++x)
            for (int y = 0; y < ViewHeight; ++y)
                view.setPixel(x, y, ToQRgb(PixelColour(ColourSettingsOf(s), c, palette, picture.Count(x, y))));
        return view;
    }
    for (int x = 0; x < ViewWidth; ++x)
        for (int y = 0; y < ViewHeight; ++y) {
            const PlanePoint p = PixelToPoint(static_cast<Coord16>(x), static_cast<Coord16>(y), MainViewMapping(s));
            view.setPixel(
                x, y, ToQRgb(PixelColour(ColourSettingsOf(s), c, palette, EscapeCount(KernelInputsOf(s), p.re, p.im))));
        }
    return view;
}

// The first pixel, column by column, where two pictures of one size differ.
inline std::optional<QPoint> FirstDifference(const QImage& a, const QImage& b)
{
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QPoint(x, y);
    return std::nullopt;
}

}  // namespace zorvix::testing_support
