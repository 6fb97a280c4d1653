// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/storm/storm_checks.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/fast_escape.h"
#include "ui/help_dialog.h"
#include "window_render/deep_view.h"

namespace zorvix::storm {
namespace {

// The alpha byte is FF because QImage::pixel reports opaque pixels that way; without it no
// comparison would match.
constexpr QRgb Red = 0xFFFF0000;
// The picker disc: 100 pixels across around the picker centre.
const QRect PickerDisc(440, 350, 100, 100);

std::string Fault(const char* what, long long got, long long want)
{
    return std::string(what) + ": got " + std::to_string(got) + ", expected " + std::to_string(want);
}

// An empty string means no fault, here and in the checks below. RenderDone is judged only at depth
// 0, since a render still running may leave it at 0.
std::string CheckRenderState(MainWindow& form, const CountingRandom& draws)
{
    const ExplorationState& s = form.State();
    if (form.RenderDepth() == 0 && s.RenderDone != 1)
        return "RenderDone is 0 although no render is running";
    if (form.RenderDepth() < 0 || form.RenderDepth() > MainWindow::MaxRenderNesting)
        return Fault("render depth out of bounds", form.RenderDepth(), MainWindow::MaxRenderNesting);
    // Nothing runs events before a render's first pixel, so whole renders only.
    if (draws.Ints() % ShuffleDrawsPerRender != 0 || draws.Reals() != FactorDrawsPerRender * draws.RendersStarted())
        return Fault("random draws are not whole renders", static_cast<long long>(draws.Ints()),
                     static_cast<long long>(draws.RendersStarted() * ShuffleDrawsPerRender));
    return {};
}

std::string CheckNmax(MainWindow& form, const Expectations& expect)
{
    const std::int32_t nmax = form.State().Nmax;
    if (std::find(NmaxBySliderPosition.begin(), NmaxBySliderPosition.end(), nmax) == NmaxBySliderPosition.end())
        return Fault("Nmax is no slider value", nmax, 100);
    const int position = form.nmaxSlider->value();
    // The range is tested before the position is used as an index below. The upper limit comes
    // from the run's options and not from the slider itself, so a move past the agreed maximum is
    // a fault too.
    if (position < LowestSliderPosition || position > expect.highestSliderPosition)
        return Fault("Nmax slider beyond the positions in use", position, expect.highestSliderPosition);
    // The table starts at LowestSliderPosition, so that position is entry 0.
    const auto want = NmaxBySliderPosition[static_cast<std::size_t>(position - LowestSliderPosition)];
    return nmax == want ? std::string() : Fault("Nmax differs from its slider", nmax, want);
}

// The whole dot where z0 puts it; any other red is what the disc does not
// cover of earlier dots at its rim, and never lies inside the disc.
std::string CheckDot(MainWindow& form, const Expectations& expect)
{
    // An empty shape gives nothing to compare with, and after a confirmed close the picture no
    // longer matters.
    if (expect.dotShape.empty() || form.Terminating())
        return {};
    const ExplorationState& s = form.State();
    // The picker shows 50 pixels per unit and window rows grow downwards, hence the minus for y:
    // z0 = 0.1 - 0.2i lies 5 pixels right of the picker centre and 10 below it. Rounding is needed
    // because multiples of 0.02 are not exact in binary.
    const QPoint centre(s.PickerCenterX + static_cast<int>(std::llrint(s.Xo * 50)),
                        s.PickerCenterY - static_cast<int>(std::llrint(s.Yo * 50)));
    const auto at = [&centre](QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
    // The shape is a list of offsets from the dot's centre, and each of them must be red.
    for (const QPoint offset : expect.dotShape)
        if (form.LogicalWindowSurface().pixel(centre + offset) != Red)
            return "the z0 dot is not whole at " + at(centre) + ", where z0 = " + Digits(s.Xo) + " + " + Digits(s.Yo)
                   + "i puts it: " + at(centre + offset) + " is not red";
    for (const QPoint p : RedAroundPickerDisc(form)) {
        // The box covers pixels 440 to 539, so its middle lies between two pixels, at 489.5; hence
        // the half.
        const double dx = p.x() - (DefaultPickerCenterX - 0.5),
                     dy = p.y() - (DefaultPickerCenterY - 0.5);  // the disc's box
        const bool ofTheDot =
            std::find(expect.dotShape.begin(), expect.dotShape.end(), p - centre) != expect.dotShape.end();
        // The limit is 48 and not the disc's radius of 50, which leaves a margin of two pixels at
        // the rim, where remains of earlier dots are allowed.
        if (!ofTheDot && dx * dx + dy * dy < 48.0 * 48.0)
            return "red pixel " + at(p) + " inside the picker disc, away from the z0 dot at " + at(centre);
    }
    return {};
}

// Before Start the selector must be disabled and show 1. Afterwards it must be enabled from 1 to 6
// and disabled at 7, and FrameIndex trails it by two: value 1 goes with -1, value 7 with 5.
std::string CheckFrameSelector(MainWindow& form)
{
    const QSpinBox& frames = *form.frameSelector;
    const int value = frames.value();
    if (!form.State().FirstStartDone)
        return !frames.isEnabled() && value == 1 ? std::string() : "the frame selector works before Start";
    if (value < 1 || value > 7)
        return Fault("frame selector value", value, 1);
    if (frames.isEnabled() == (value == 7))
        return Fault("frame selector enabled at value", value, 7);
    return form.State().FrameIndex == value - 2 ? std::string()
                                                : Fault("FrameIndex", form.State().FrameIndex, value - 2);
}

// The menus, Clear and both sliders change with the first Start, and a mismatch in either
// direction is a fault. Help and Start have to work at any time.
std::string CheckEnabled(MainWindow& form)
{
    const bool started = form.State().FirstStartDone != 0;
    for (QMenu* menu : {form.fileMenu, form.editMenu, form.fractalMenu, form.colourMenu})
        if (menu->menuAction()->isEnabled() != started)
            return "menu " + menu->title().toStdString()
                   + (started ? " disabled after Start" : " enabled before Start");
    if (!form.helpMenu->menuAction()->isEnabled())
        return "the Help menu is disabled";
    if (form.clearButton->isEnabled() != started || form.spreadSlider->isEnabled() != started
        || form.nmaxSlider->isEnabled() != started)
        return started ? "Clear or a slider is disabled after Start" : "Clear or a slider works before Start";
    return form.startButton->isEnabled() ? std::string() : "Start is disabled";
}

std::string CheckChoices(MainWindow& form, const Expectations& expect)
{
    const ExplorationState& s = form.State();
    const auto radios = form.findChildren<QRadioButton*>();
    const auto checked = std::count_if(radios.begin(), radios.end(), [](QRadioButton* r) { return r->isChecked(); });
    if (radios.size() != 9 || checked != 1)
        return Fault("checked scaling buttons", checked, 1);
    // Until the spread slider has been moved, ColorSpread must be 340, whatever position the
    // slider shows; from then on the two must agree.
    const int spread = expect.spreadMoved ? form.spreadSlider->value() : 340;
    if (s.ColorSpread != spread)
        return Fault("ColorSpread", s.ColorSpread, spread);
    if (s.FractalKind < 2 || s.FractalKind > 10 || s.ColorMode < 1 || s.ColorMode > 13)
        return Fault("fractal kind or colour mode out of range", s.FractalKind, s.ColorMode);
    return {};
}

// z0 only ever comes from the picker: 50 pixels per unit, strictly inside the rim.
std::string CheckPlane(MainWindow& form)
{
    const ExplorationState& s = form.State();
    // Written as !(dP > 0) so that a NaN fails as well as zero and negative values.
    if (!SameBits(s.dP, s.dPy) || !(s.dP > 0))
        return "dP " + Digits(s.dP) + " and dPy " + Digits(s.dPy) + " are not one positive value";
    // Deep() can be null, so it is tested first. The result must agree with PastEightyBits both
    // ways: a deep view is required past 80 bits and forbidden before.
    const bool deep = form.Deep() && form.Deep()->Shows(s);
    if (deep != PastEightyBits(s))
        return deep ? "the window holds a deep view that 80-bit numbers resolve"
                    : "the view is past 80 bits and the window does not hold it exactly";
    const long long dx = std::llrint(s.Xo * 50), dy = std::llrint(s.Yo * 50);
    // The offsets are recovered in whole pixels and multiplied back, and the result must be equal
    // exactly, not nearly: 5 pixels must give 5 * 0.02L. The last condition excludes the rim
    // itself, so (30, 40), with 900 + 1600 = 2500, is already a fault.
    if (s.Xo != static_cast<Extended>(dx) * 0.02L || s.Yo != static_cast<Extended>(dy) * 0.02L
        || dx * dx + dy * dy >= 2500)
        return "z0 = " + Digits(s.Xo) + " + " + Digits(s.Yo) + "i is no picker value";
    return {};
}

std::string CheckWindow(MainWindow& form, const Expectations& expect)
{
    if (form.fileName != expect.fileName)
        return "FileName became '" + form.fileName.toStdString() + "' without a confirmed Save As; expected '"
               + expect.fileName.toStdString() + "'";
    // Until a close is confirmed the window must be visible and not terminating; afterwards both
    // must have flipped. One flag without the other is a fault.
    if (form.Terminating() != expect.closeConfirmed || form.isVisible() == expect.closeConfirmed)
        return expect.closeConfirmed ? "the window goes on after a confirmed close" : "the window closed unasked";
    // Each Help dialog lives for one showing only; once answered it is gone
    // as soon as its loop has returned, which may be after renders run in it.
    if (form.findChildren<HelpDialog*>().size() > expect.helpDialogsShowing)
        return "a Help dialog outlived its showing";
    return {};
}

// No move may resize the images that are drawn on, and the other checks read window pixels at
// fixed coordinates that rely on this.
std::string CheckSurfaces(MainWindow& form)
{
    if (form.view->Surface().size() != QSize(400, 300))
        return "the view's surface changed size";
    if (form.gallery->Surface().size() != QSize(405, 555))
        return "the gallery's surface changed size";
    if (form.LogicalWindowSurface().size() != QSize(1024, 726))
        return "the window's surface changed size";
    return {};
}

}  // namespace

std::vector<QPoint> RedAroundPickerDisc(const MainWindow& form)
{
    std::vector<QPoint> red;
    const QImage& surface = form.LogicalWindowSurface();
    const QRect around = PickerDisc.adjusted(-4, -4, 4, 4);  // a dot at the rim reaches past the disc's box
    // QRect::bottom and right are the last row and column inside, hence <=. The widened box runs
    // from 436 to 543 across and from 346 to 453 down.
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (surface.pixel(x, y) == Red)
                red.emplace_back(x, y);
    return red;
}

std::string CheckInvariants(MainWindow& form, const Expectations& expect, const CountingRandom& draws)
{
    // The list is built before the loop begins, so all nine checks run even when an early one
    // finds a fault; none may rely on an earlier one having passed. The first fault in list order
    // is the one reported.
    for (std::string fault : {CheckRenderState(form, draws), CheckNmax(form, expect), CheckDot(form, expect),
                              CheckFrameSelector(form), CheckEnabled(form), CheckChoices(form, expect),
                              CheckPlane(form), CheckWindow(form, expect), CheckSurfaces(form)})
        if (!fault.empty())
            return fault;
    return {};
}

namespace {

// A static inside the function is built at its first use, so the list exists however early Qt
// sends a message.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

void Watcher(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // These two messages are dropped entirely, neither recorded nor printed.
    if (message.contains(QLatin1String("propagateSizeHints"))
        || message.contains(QLatin1String("not accepted by receiving widget")))
        return;
    // Debug and info messages are only passed on to Qt's usual output; warnings and worse are also
    // kept for UnexpectedMessages.
    if (type != QtDebugMsg && type != QtInfoMsg)
        Messages().push_back(message.toStdString());
    qt_message_output(type, context, message);
}

}  // namespace

// The handler applies to the whole process and sees only what comes after this call, so main
// installs it before it creates the QApplication.
void WatchQtMessages()
{
    qInstallMessageHandler(Watcher);
}

// The reference is to the live list, which grows as further messages arrive.
const std::vector<std::string>& UnexpectedMessages()
{
    return Messages();
}

// 21 significant digits are enough to tell any two 80-bit values apart, so a fault's text
// identifies the exact number. The longest result, with sign, point and a four-digit exponent, is
// about 30 characters and fits the buffer.
std::string Digits(long double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

}  // namespace zorvix::storm
