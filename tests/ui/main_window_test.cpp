// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QExposeEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "main_window_fixture.h"

namespace zorvix {
namespace {

using testing_support::Window;

// Drives a real main window through clicks, sliders, menus and expose events, then compares its
// state, its pixels and the number of renders with what is expected. Each test gets a fresh
// window, shown but not started, so tests that need a picture call Start first. With Nmax above
// 100 a render runs pending events, and DuringARender uses this by posting an action before Start
// so that it arrives in the middle of the render. At the default limit such an action waits until
// the render has ended.
TEST_F(Window, BeforeStartOnlyStartHelpAndTheChoicesWork)
{
    for (QMenu* menu : {form->fileMenu, form->editMenu, form->fractalMenu, form->colourMenu})
        EXPECT_FALSE(menu->menuAction()->isEnabled()) << menu->title().toStdString();
    EXPECT_TRUE(form->helpMenu->menuAction()->isEnabled());
    EXPECT_FALSE(form->clearButton->isEnabled());
    EXPECT_FALSE(form->spreadSlider->isEnabled());
    EXPECT_FALSE(form->nmaxSlider->isEnabled());
    EXPECT_FALSE(form->frameSelector->isEnabled());
    EXPECT_TRUE(form->startButton->isEnabled());

    // Shortcuts work only in the active window. Without the wait for activation, a count of 0
    // would not show that the disabled menu was the cause.
    QSignalSpy saves(form->saveAction, &QAction::triggered);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves.count(), 0) << "a disabled menu silences Ctrl+S";

    const QImage blank = form->view->Surface();
    ClickView(200, 150);
    ClickPicker(10, 0);
    // Sent by hand to the window handle, so the paint request arrives without depending on the
    // window system.
    QExposeEvent expose(QRegion(0, 0, 1024, 700));
    QCoreApplication::sendEvent(form->windowHandle(), &expose);
    QApplication::processEvents();
    EXPECT_EQ(form->State().Pxc, -0.75L);
    EXPECT_EQ(form->State().Xo, 0.0L);
    EXPECT_EQ(form->view->Surface(), blank) << "the view stays blank";
    EXPECT_EQ(Renders(), 0) << "nothing has rendered";
}

TEST_F(Window, TheFirstStartRestoresTheChoicesALaterOneKeepsThem)
{
    // Each of these differs from the state expected after Start, so the checks below can tell
    // restoring from leaving alone.
    form->scaleTen->setChecked(true);
    form->redBox->setChecked(false);
    form->blueBox->setChecked(true);
    Start();
    EXPECT_TRUE(form->scaleHalf->isChecked());
    EXPECT_FALSE(form->scaleTen->isChecked());
    EXPECT_TRUE(form->redBox->isChecked());
    EXPECT_TRUE(form->greenBox->isChecked());
    EXPECT_FALSE(form->blueBox->isChecked());
    EXPECT_TRUE(form->frameSelector->isEnabled());
    for (QMenu* menu : {form->fileMenu, form->editMenu, form->fractalMenu, form->colourMenu})
        EXPECT_TRUE(menu->menuAction()->isEnabled());

    // The same kind of change as before the first Start, but now it has to survive.
    form->scaleFive->setChecked(true);
    form->blueBox->setChecked(true);
    Start();
    EXPECT_TRUE(form->scaleFive->isChecked());
    EXPECT_TRUE(form->blueBox->isChecked());
    EXPECT_EQ(Renders(), 2) << "each Start renders once";
}

TEST_F(Window, StartRendersTheDefaultView)
{
    Start();
    ExpectViewMatchesEngine();
    EXPECT_EQ(form->State().RenderDone, 1);
    const QImage& surface = form->WindowSurface();
    EXPECT_EQ(surface.pixel(DefaultPickerCenterX, DefaultPickerCenterY), QColor(255, 0, 0).rgb())
        << "the z0 dot at the picker centre";
    // 40 pixels above the centre is clear of the dot and still within the 49 pixels at which a
    // press is taken.
    EXPECT_EQ(surface.pixel(DefaultPickerCenterX, DefaultPickerCenterY - 40),
              form->palette().color(QPalette::Light).rgb())
        << "the disc";
}

TEST_F(Window, ZoomClicks)
{
    Start();
    ClickView(0, 150);
    ClickView(200, 0);
    EXPECT_EQ(form->State().Pxc, -0.75L) << "the first column and row are refused";
    EXPECT_EQ(form->State().dP, 1.5L);

    // A copy, because the click replaces the bounds and steps from which the expected centre is
    // computed.
    const ExplorationState before = form->State();
    ClickView(399, 299);
    EXPECT_EQ(form->State().Pxc, 399 * before.StepX + before.Xmin);
    // Row 299 counts as -1, one StepY to the other side of Ymin, while column 399 lies 399 steps
    // from Xmin.
    EXPECT_EQ(form->State().Pyc, -1 * before.StepY + before.Ymin);
    EXPECT_EQ(form->State().dP, 0.75L) << "1/2 is checked after Start";
    EXPECT_EQ(form->State().dP, form->State().dPy);
    ExpectViewMatchesEngine();

    form->scaleNone->setChecked(true);  // NO
    ClickView(200, 150);
    EXPECT_EQ(form->State().dP, 0.75L);
    // The limit applies to the size before the click: 0.75 is below 1.5 and grows to 7.5, and the
    // next click finds 7.5 and leaves it.
    form->scaleTen->setChecked(true);  // 10, limited by 1.5
    ClickView(200, 150);
    EXPECT_EQ(form->State().dP, 7.5L);
    ClickView(200, 150);
    EXPECT_EQ(form->State().dP, 7.5L);
}

TEST_F(Window, PickerPresses)
{
    Start();
    // The order matters, as state carries over. The first press sets Xo to 49 * 0.02 = 0.98, which
    // the two refused ones at distance 50 must keep; the centre then resets it. A negative dy,
    // upwards on screen, gives a positive Yo.
    const struct {
        int dx, dy;  // from the picker centre
        bool taken;
        Extended xo, yo;
    } presses[] = {{49, 0, true, 49 * 0.02L, 0},
                   {50, 0, false, 0, 0},
                   {0, -50, false, 0, 0},
                   {0, 0, true, 0, 0},
                   {0, -49, true, 0, 49 * 0.02L}};
    for (const auto& p : presses) {
        const int before = Renders();
        const Extended oldXo = form->State().Xo;
        const Extended oldYo = form->State().Yo;
        ClickPicker(p.dx, p.dy);
        EXPECT_EQ(form->State().Xo, p.taken ? p.xo : oldXo) << p.dx << "," << p.dy;
        EXPECT_EQ(form->State().Yo, p.taken ? p.yo : oldYo) << p.dx << "," << p.dy;
        EXPECT_EQ(Renders() - before, p.taken ? 1 : 0) << "a taken press renders";
    }
}

TEST_F(Window, MenusRenderTheChosenKindAndMode)
{
    Start();
    // Picking this kind moves the centre from -0.75 to -0.25. The engine comparison comes after
    // the mode change, so it covers both choices.
    form->findChild<QAction*>(QStringLiteral("kind10Action"))->trigger();
    EXPECT_EQ(form->State().FractalKind, 10);
    EXPECT_EQ(form->State().Pxc, -0.25L);
    form->findChild<QAction*>(QStringLiteral("mode9Action"))->trigger();
    EXPECT_EQ(form->State().ColorMode, 9);
    ExpectViewMatchesEngine();
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("kind2Action"))->text(), QStringLiteral("Z^2   Mandelbrot Set"));
}

TEST_F(Window, SlidersChangeTheStateWithoutRendering)
{
    Start();
    const int before = Renders();
    // The slider holds a position, not the limit itself: 17 stands for 133, 18 for 178 and 29 for
    // 4217.
    form->nmaxSlider->setValue(29);
    EXPECT_EQ(form->State().Nmax, 4217);
    EXPECT_EQ(form->State().ColorSpread, 340) << "the spread keeps 340 until its slider moves";
    form->spreadSlider->setValue(336);
    EXPECT_EQ(form->State().ColorSpread, 336);
    EXPECT_EQ(Renders(), before);
}

TEST_F(Window, ExposingTheViewRendersItAgainAfterStart)
{
    Start();
    const int before = Renders();
    // Expose regions are in window coordinates, so the view's origin has to be mapped first.
    const QPoint view = form->view->mapTo(form.get(), QPoint());
    QExposeEvent galleryOnly(QRegion(600, 100, 400, 500));
    QCoreApplication::sendEvent(form->windowHandle(), &galleryOnly);
    QApplication::processEvents();
    EXPECT_EQ(Renders(), before) << "an expose beside the view is no paint request";
    // Starts 390, 290 into the view, so it overlaps only the last columns and rows; even a partial
    // overlap has to cause a render.
    QExposeEvent cornerOfView(QRegion(view.x() + 390, view.y() + 290, 50, 50));
    QCoreApplication::sendEvent(form->windowHandle(), &cornerOfView);
    QApplication::processEvents();
    EXPECT_EQ(Renders() - before, 1);
}

// Events posted before a render above Nmax 100 run at its first pump.
class DuringARender : public Window {
protected:
    // Start runs at the default limit, and moving the slider renders nothing, so each test begins
    // with one render counted and a complete picture.
    void SetUp() override
    {
        Window::SetUp();
        Start();
        form->nmaxSlider->setValue(17);  // Nmax 133: events run after every pixel
        ASSERT_EQ(form->State().Nmax, 133);
    }
    // Call this before Start: the zero timer fires when the render first handles events. Using the
    // window as context drops the call if the window is destroyed.
    void Later(std::function<void()> f) { QTimer::singleShot(0, form.get(), std::move(f)); }
};

TEST_F(DuringARender, APickerPressRunsACompleteNestedRender)
{
    Later([this] { ClickPicker(49, 0); });
    Start();
    EXPECT_EQ(form->State().Xo, 49 * 0.02L);
    // One render from SetUp, one from this Start and one nested in it by the press.
    EXPECT_EQ(Renders(), 3);
    ExpectViewMatchesEngine();  // the outer render drew nothing visible afterwards
}

TEST_F(DuringARender, AZoomPressIsIgnored)
{
    Later([this] { ClickView(200, 150); });
    Start();
    EXPECT_EQ(form->State().Pxc, -0.75L);
    EXPECT_EQ(form->State().dP, 1.5L);
    // SetUp and this Start account for both renders, so the press added none.
    EXPECT_EQ(Renders(), 2);
}

// The move starts no render of its own. The running one picks up the new limit, and the comparison
// uses the state as it is afterwards, with Nmax 178.
TEST_F(DuringARender, ASliderMoveAppliesToTheFollowingPixels)
{
    Later([this] { form->nmaxSlider->setValue(18); });  // Nmax 178
    Start();
    EXPECT_EQ(form->State().Nmax, 178);
    ExpectViewMatchesEngine();  // every visible pixel came after the first one
}

TEST_F(DuringARender, AConfirmedCloseEndsTheRenderAfterThePixelInHand)
{
    // Kept to show that the aborted render left the visible picture alone.
    const QImage before = form->view->Surface();
    Later([this] { CloseAnswering(QMessageBox::Yes); });
    Start();
    EXPECT_TRUE(form->Terminating());
    EXPECT_FALSE(form->isVisible());
    // RenderDone is 1 even though the render was cut short, so it means that none is running, not
    // that the picture is complete.
    EXPECT_EQ(form->State().RenderDone, 1);
    EXPECT_EQ(form->State().CurX, 0);
    EXPECT_EQ(form->State().CurY, 300) << "stopped after the first pixel";
    EXPECT_EQ(form->view->Surface(), before);
    const int drawn = Renders();
    form->RedrawView();
    EXPECT_EQ(Renders(), drawn) << "a closing window renders nothing more";
}

// The question opens inside the render, which has to resume after the answer and finish the whole
// picture.
TEST_F(DuringARender, AnsweringNoKeepsEverything)
{
    Later([this] { CloseAnswering(QMessageBox::No); });
    Start();
    EXPECT_FALSE(form->Terminating());
    EXPECT_TRUE(form->isVisible());
    ExpectViewMatchesEngine();
}

// The counterpart of DuringARender: the press is already queued when the render begins, yet z0
// changes only once processEvents runs afterwards.
TEST_F(Window, AtTheDefaultLimitNothingRunsDuringARender)
{
    Start();
    QTimer::singleShot(0, form.get(), [this] { ClickPicker(49, 0); });
    form->Start();
    EXPECT_EQ(form->State().Xo, 0.0L) << "the press waits for the render to end";
    QApplication::processEvents();
    EXPECT_EQ(form->State().Xo, 49 * 0.02L);
}

}  // namespace
}  // namespace zorvix
