// SPDX-License-Identifier: GPL-3.0-or-later
// The window on screens scaled by 2, as on a desktop at 200 %, and moved to a
// screen of ratio 3 (scaled_window_test_main sets both up). The pictures stay
// at their logical size, pixel for pixel; what the screen shows has its text
// and shapes at the device's resolution and each pixel of a picture as a
// block of device pixels.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QFrame>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>

#include "main_window_fixture.h"
#include "window_render/gallery_render.h"
#include "window_render/window_surface.h"

namespace zorvix {
namespace {

using testing_support::Window;

// What the window system was last given for the widget, at the device's
// resolution: the window's backing store once the event loop has run (as in
// blind_spots_test.cpp, which explains why not grab()). The offscreen
// platform's own grab cuts the store to the window's size in points.
QImage Shown(const QWidget* widget)
{
    QApplication::processEvents();
    const QWidget* window = widget->window();
    const QImage store = window->backingStore()->handle()->toImage();
    const int ratio = static_cast<int>(widget->devicePixelRatioF());
    const QRect area(widget->mapTo(window, QPoint()) * ratio, widget->size() * ratio);
    return store.copy(area).convertToFormat(QImage::Format_RGB32);
}

// Whether the ratio x ratio block of device pixels for logical pixel (x, y) is all one colour.
bool IsBlock(const QImage& device, int x, int y, int ratio)
{
    for (int dy = 0; dy < ratio; ++dy)
        for (int dx = 0; dx < ratio; ++dx)
            if (device.pixel(x * ratio + dx, y * ratio + dy) != device.pixel(x * ratio, y * ratio))
                return false;
    return true;
}

// Logical pixels of `area` whose device pixels are not one block: detail finer
// than a logical pixel, which no picture scaled up by nearest pixel can have,
// the logical surface scaled up included.
int FinerThanBlocks(const QImage& device, QRect area, int ratio)
{
    if (!device.rect().contains(QRect(area.topLeft() * ratio, area.size() * ratio)))
        return -1;
    int finer = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            finer += !IsBlock(device, x, y, ratio);
    return finer;
}

// The first logical pixel of `area` not shown as a block of its own colour.
::testing::AssertionResult ShownAsBlocks(const QImage& device, const QImage& logical, QRect area, int ratio)
{
    if (device.size() != logical.size() * ratio)
        return ::testing::AssertionFailure() << "shown at " << device.width() << " x " << device.height();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!IsBlock(device, x, y, ratio) || device.pixel(x * ratio, y * ratio) != logical.pixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is not a block of its colour";
    return ::testing::AssertionSuccess();
}

QScreen* ScreenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    return nullptr;
}

class Dense : public Window {
protected:
    // A strip of the window's surface with no control over it and nothing drawn on it.
    static constexpr QRect Unpainted{0, 410, 24, 170};

    void StepUp() { QTest::keyClick(form->frameSelector, Qt::Key_Up); }

    // The parameter texts' bevels and the picker disc, in window pixels.
    std::vector<QRect> StrokedAreas() const
    {
        return {form->centreBevel->geometry(), form->dPBevel->geometry(), form->z0Bevel->geometry(),
                PickerDiscBox(form->State())};
    }

    // Texts and disc finer than blocks; the rest of the surface the logical one scaled up.
    void ExpectSurfaceSharpAt(int ratio)
    {
        const QImage& shown = form->WindowSurface();
        ASSERT_EQ(shown.size(), QSize(1024, 726) * ratio);
        EXPECT_EQ(shown.devicePixelRatio(), ratio);
        for (const QRect& area : StrokedAreas())
            EXPECT_GT(FinerThanBlocks(shown, area, ratio), 100) << "at " << area.x() << "," << area.y();
        EXPECT_TRUE(ShownAsBlocks(shown, form->LogicalWindowSurface(), Unpainted, ratio)) << "nothing drawn here";
    }
};

TEST_F(Dense, TheWindowSurfaceHasTheDevicesSizeAndItsTextsAreSharp)
{
    ASSERT_EQ(form->devicePixelRatioF(), 2.0);
    EXPECT_EQ(form->WindowSurface().size(), QSize(2048, 1452)) << "before the first render too";
    Start();
    ExpectSurfaceSharpAt(2);
    EXPECT_EQ(form->LogicalWindowSurface().size(), QSize(1024, 726));
    EXPECT_EQ(form->LogicalWindowSurface().pixel(DefaultPickerCenterX, DefaultPickerCenterY), QColor(255, 0, 0).rgb());
    EXPECT_EQ(FinerThanBlocks(Shown(Surface()), Unpainted, 2), 0) << "the background stays flat";
}

TEST_F(Dense, TheViewShowsEachCountAsABlockOfDevicePixels)
{
    Start();
    EXPECT_EQ(form->view->Surface().size(), QSize(400, 300));
    EXPECT_TRUE(ShownAsBlocks(Shown(form->view), form->view->Surface(), form->view->rect(), 2));
}

TEST_F(Dense, TheGalleryShowsSharpCaptionsAndKeepsItsLogicalPicture)
{
    Start();
    StepUp();
    StepUp();
    const QImage& picture = form->gallery->Surface();
    ASSERT_EQ(picture.size(), QSize(405, 555));
    EXPECT_EQ(picture.devicePixelRatio(), 1.0) << "what is saved and copied";
    QImage expected = NewGalleryPicture();
    DrawFrameCaptions(expected, form->State(), SansFont(11), QLocale::system().decimalPoint().toStdString());
    const QRect strip = FrameCaptionStrip(FrameAt(1));
    EXPECT_EQ(picture.copy(strip), expected.copy(strip)) << "the captions at 1 pixel per point";

    const QImage shown = Shown(form->gallery);
    for (const int frame : {0, 1}) {
        EXPECT_TRUE(ShownAsBlocks(shown, picture, FrameArea(FrameAt(frame)) & picture.rect(), 2)) << frame;
        EXPECT_GT(FinerThanBlocks(shown, FrameCaptionStrip(FrameAt(frame)) & picture.rect(), 2), 500) << frame;
    }
}

// The window's surface and the gallery's captions are drawn again for the
// new screen as soon as the window is on it; the pictures do not change.
TEST_F(Dense, OnAScreenOfAnotherRatioTextsAreDrawnAgainAtItsResolution)
{
    QScreen* first = ScreenNamed("first");
    QScreen* second = ScreenNamed("second");
    ASSERT_TRUE(first && second);
    Start();
    StepUp();
    const QImage surface = form->LogicalWindowSurface().copy();
    const QImage gallery = form->gallery->Surface().copy();
    const int renders = Renders();

    form->windowHandle()->setScreen(second);  // Qt paints the whole window for it at once
    ASSERT_EQ(form->devicePixelRatioF(), 3.0);
    ExpectSurfaceSharpAt(3);
    EXPECT_EQ(Renders(), renders) << "redrawn from what was drawn, not rendered again";
    // The offscreen platform's backing store keeps the first screen's
    // ratio, so the widgets are painted afresh here.
    const QImage shownGallery = form->gallery->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(ShownAsBlocks(shownGallery, gallery, FrameArea(FrameAt(0)), 3));
    EXPECT_GT(FinerThanBlocks(shownGallery, FrameCaptionStrip(FrameAt(0)), 3), 500);
    const QImage shownView = form->view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(ShownAsBlocks(shownView, form->view->Surface(), form->view->rect(), 3));

    form->windowHandle()->setScreen(first);
    ASSERT_EQ(form->devicePixelRatioF(), 2.0);
    ExpectSurfaceSharpAt(2);
    QApplication::processEvents();
    EXPECT_EQ(Renders(), renders);
    EXPECT_EQ(form->LogicalWindowSurface(), surface);
    EXPECT_EQ(form->gallery->Surface(), gallery);
}

}  // namespace
}  // namespace zorvix
