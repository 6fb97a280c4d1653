// SPDX-License-Identifier: GPL-3.0-or-later
// What the window actually shows after each operation: the window system's
// copy of the window once the event loop has run, not the pictures the
// widgets hold, and colours written down as red, green and blue rather than
// through the program's own conversion.
#include <gtest/gtest.h>

#include <QLocale>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <array>
#include <functional>
#include <vector>

#include "main_window_fixture.h"
#include "window_render/gallery_render.h"

namespace zorvix {
namespace {

using testing_support::Window;

// QWidget::grab() would paint the widget afresh from its picture, and so show
// it even when nobody asked for the screen to be updated. The offscreen
// platform's screen grab reads the window's backing store instead: what was
// last painted and flushed.
QImage Shown(const QWidget* widget)
{
    QApplication::processEvents();  // runs the posted repaint, which paints and flushes
    const QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint());
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Names the first pixel not shown as held, for a readable failure.
::testing::AssertionResult SameAsShown(const QImage& shown, const QImage& held)
{
    if (shown.size() != held.size())
        return ::testing::AssertionFailure() << "nothing shown";
    for (int y = 0; y < held.height(); ++y)
        for (int x = 0; x < held.width(); ++x)
            if (shown.pixel(x, y) != held.pixel(x, y))
                return ::testing::AssertionFailure() << "first stale pixel at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

class OnScreen : public Window {
public:
    void ClickViewAt(int x, int y) { ClickView(x, y); }
    void StepUp() { QTest::keyClick(form->frameSelector, Qt::Key_Up); }

protected:
    void ExpectViewShown() { EXPECT_TRUE(SameAsShown(Shown(form->view), form->view->Surface())); }
    void ExpectGalleryShown() { EXPECT_TRUE(SameAsShown(Shown(form->gallery), form->gallery->Surface())); }
};

struct ViewChange {
    const char* name;
    int trackBar2;  // 16 is Nmax 100; above it the render lets events run after every pixel
    std::function<void(OnScreen&, MainWindow&)> act;
};

void PrintTo(const ViewChange& c, std::ostream* os)
{
    *os << c.name;
}

class ViewOnScreen : public OnScreen, public testing::WithParamInterface<ViewChange> {};

// With events between pixels the view is refreshed now and then during the
// render; only the refresh at its end shows the pixels drawn after the last one.
TEST_P(ViewOnScreen, ShowsTheWholeRender)
{
    Start();
    Shown(form->view);
    form->nmaxSlider->setValue(GetParam().trackBar2);
    const QImage before = form->view->Surface();
    GetParam().act(*this, *form);
    ASSERT_NE(form->view->Surface(), before) << "the change renders something new";
    ExpectViewShown();
}

INSTANTIATE_TEST_SUITE_P(
    Renders, ViewOnScreen,
    testing::Values(
        ViewChange{"ZoomAtTheDefaultLimit", 16, [](OnScreen& t, MainWindow&) { t.ClickViewAt(250, 100); }},
        ViewChange{"ZoomWithEventsBetweenPixels", 17, [](OnScreen& t, MainWindow&) { t.ClickViewAt(250, 100); }},
        ViewChange{"ColourModeWithEventsBetweenPixels", 17,
                   [](OnScreen&, MainWindow& f) { f.findChild<QAction*>(QStringLiteral("mode10Action"))->trigger(); }},
        ViewChange{"StartWithEventsBetweenPixels", 18, [](OnScreen&, MainWindow& f) { f.startButton->click(); }}),
    [](const testing::TestParamInfo<ViewChange>& info) { return std::string(info.param.name); });

struct GalleryChange {
    const char* name;
    std::vector<int> selectorBefore;  // values set in turn before the change
    std::function<void(OnScreen&, MainWindow&)> act;
};

void PrintTo(const GalleryChange& c, std::ostream* os)
{
    *os << c.name;
}

class GalleryOnScreen : public OnScreen, public testing::WithParamInterface<GalleryChange> {};

TEST_P(GalleryOnScreen, ShowsTheChangedPicture)
{
    Start();
    for (int value : GetParam().selectorBefore)
        form->frameSelector->setValue(value);
    Shown(form->gallery);
    const QImage before = form->gallery->Surface();
    GetParam().act(*this, *form);
    ASSERT_NE(form->gallery->Surface(), before) << "the change alters the gallery";
    ExpectGalleryShown();
}

// Clear and Cut at the first value run no change event of the selector, so
// only their own refresh can show the white gallery.
INSTANTIATE_TEST_SUITE_P(
    Changes, GalleryOnScreen,
    testing::Values(
        GalleryChange{"AFrame", {}, [](OnScreen& t, MainWindow&) { t.StepUp(); }},
        GalleryChange{"ALaterFrame", {2, 3, 4}, [](OnScreen& t, MainWindow&) { t.StepUp(); }},
        GalleryChange{"ClearAtTheFirstValue", {2, 1}, [](OnScreen&, MainWindow& f) { f.clearButton->click(); }},
        GalleryChange{"ClearAtALaterValue", {2, 3}, [](OnScreen&, MainWindow& f) { f.clearButton->click(); }},
        GalleryChange{"CutAtTheFirstValue", {2, 1}, [](OnScreen&, MainWindow& f) { f.cutAction->trigger(); }},
        GalleryChange{"CutAtALaterValue", {2, 3}, [](OnScreen&, MainWindow& f) { f.cutAction->trigger(); }}),
    [](const testing::TestParamInfo<GalleryChange>& info) { return std::string(info.param.name); });

// While a render lets events run, the view is refreshed now and then to show
// its progress: every column finished before a refresh is on the screen after
// it, though the render has not ended. The view starts out magenta, so a
// stale pixel shows.
TEST_F(OnScreen, DuringARenderShowsTheColumnsDrawnBeforeARefresh)
{
    Start();
    form->nmaxSlider->setValue(17);  // Nmax 133: events run after every pixel
    form->view->Surface().fill(QColor(255, 0, 255));
    form->view->update();
    Shown(form->view);
    QImage drawn, shown;
    int columns = 0, phase = 0;
    std::function<void()> probe = [&] {
        if (form->RenderDepth() == 0)
            return;
        if (phase == 0 && form->State().CurX >= 150) {
            drawn = form->view->Surface().copy();
            columns = form->State().CurX;  // every column left of the pixel in hand is whole
            QThread::msleep(40);           // longer than the time between refreshes
            phase = 1;
        } else if (phase == 1) {
            phase = 2;  // the next pixel's events refresh the view
        } else if (phase == 2) {
            shown = Shown(form->view);
            return;
        }
        QTimer::singleShot(0, form.get(), probe);
    };
    QTimer::singleShot(0, form.get(), probe);
    form->findChild<QAction*>(QStringLiteral("mode10Action"))->trigger();
    ASSERT_FALSE(shown.isNull()) << "the probe never saw the render under way";
    ASSERT_GE(columns, 150);
    const QRect finished(0, 0, columns, 300);
    EXPECT_TRUE(SameAsShown(shown.copy(finished), drawn.copy(finished)));
    EXPECT_NE(drawn.pixel(columns + 5, 150), form->view->Surface().pixel(columns + 5, 150))
        << "the columns after the pixel in hand were still to be drawn";
}

// The strip under a frame, where its two caption lines go.
QImage CaptionStrip(const QImage& gallery, int frameIndex)
{
    return gallery.copy(FrameCaptionStrip(FrameAt(frameIndex)));
}

TEST_F(OnScreen, EachStepShowsItsFramesCaptions)
{
    Start();
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    for (int frame = 0; frame < 6; ++frame) {
        StepUp();
        ExplorationState s = form->State();
        ASSERT_EQ(s.FrameIndex, frame);
        QImage expected = NewGalleryPicture();
        DrawFrameCaptions(expected, s, SansFont(11), separator);
        const QImage strip = CaptionStrip(Shown(form->gallery), frame);
        EXPECT_EQ(strip, CaptionStrip(expected, frame)) << "frame " << frame;
        int dark = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                dark += qGray(strip.pixel(x, y)) < 100;
        EXPECT_GT(dark, 100) << "frame " << frame << " has its two lines of text";
    }
}

// Special 1 colours counts in a cycle of five: white, olive, yellow, red, grey.
// Red and blue swapped on the way to the screen would turn olive into teal,
// yellow into aqua and red into blue.
TEST_F(OnScreen, ViewColoursReachTheScreenAsRedGreenBlue)
{
    const std::array<QColor, 5> cycle = {QColor(255, 255, 255), QColor(128, 128, 0), QColor(255, 255, 0),
                                         QColor(255, 0, 0), QColor(128, 128, 128)};
    Start();
    form->findChild<QAction*>(QStringLiteral("mode10Action"))->trigger();
    const QImage shown = Shown(form->view);
    ExplorationState s = form->State();
    ComputeMainWindow(s);
    std::array<int, 5> seen{};
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 300; ++y) {
            const PlanePoint p = PixelToPoint(static_cast<Coord16>(x), static_cast<Coord16>(y), MainViewMapping(s));
            const std::int32_t count = EscapeCount(KernelInputsOf(s), p.re, p.im);
            const QColor expected = count >= s.Nmax ? QColor(0, 0, 0) : cycle[static_cast<std::size_t>(count % 5)];
            seen[static_cast<std::size_t>(count % 5)] += count < s.Nmax;
            const QColor actual(shown.pixel(x, y));
            ASSERT_EQ(actual.red(), expected.red()) << x << "," << y << " count " << count;
            ASSERT_EQ(actual.green(), expected.green()) << x << "," << y << " count " << count;
            ASSERT_EQ(actual.blue(), expected.blue()) << x << "," << y << " count " << count;
        }
    }
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(seen[static_cast<std::size_t>(k)], 0) << "the view holds counts of every colour, " << k;
}

}  // namespace
}  // namespace zorvix
