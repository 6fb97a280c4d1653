// SPDX-License-Identifier: GPL-3.0-or-later
// The frame selector moves one value per input, however the input asks to step.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QWheelEvent>
#include <functional>

#include "main_window_fixture.h"
#include "spin_arrow.h"
#include "window_render/gallery_render.h"

namespace zorvix {
namespace {

using testing_support::Window;

// One notch of a common mouse wheel.
constexpr int Notch = 120;

// Delivers a vertical wheel turn to the middle of the widget. sendEvent is synchronous, so the
// event can live on the stack and the widget has handled it on return.
void Turn(QWidget* widget, int angle, Qt::KeyboardModifiers modifiers)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

void ClickArrow(QSpinBox* box, QStyle::SubControl arrow)
{
    const QRect button = testing_support::SpinArrow(*box, arrow);
    // A fatal failure here leaves only this helper. The calling test goes on, and its check on the
    // number of changes or the value fails as well.
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(box, Qt::LeftButton, {}, button.center());
}

// step is the change expected in the value, not the size of the input: three notches in one event
// still count as +1.
struct StepInput {
    const char* name;
    std::function<void(QSpinBox*)> give;
    int step;  // the value's change
};

void PrintTo(const StepInput& s, std::ostream* os)
{
    *os << s.name;
}

// Window is already a test fixture, so the parameter comes from WithParamInterface; TestWithParam
// would add a second testing::Test base.
class SelectorInput : public Window, public testing::WithParamInterface<StepInput> {};

TEST_P(SelectorInput, ChangesTheValueByOneAndRendersThatFrame)
{
    Start();
    // Starting at 4 leaves room on both sides, so a jump of several values shows up as something
    // other than 3 or 5.
    form->frameSelector->setValue(4);
    const QImage before = form->gallery->Surface();
    // Created after the move to 4, so that it records only what the input causes.
    QSignalSpy changes(form->frameSelector, &QSpinBox::valueChanged);
    GetParam().give(form->frameSelector);
    // Runs queued events, so that a late second step would be counted too.
    QApplication::processEvents();

    const int expected = 4 + GetParam().step;
    // Fatal, because the next line reads the first recorded change.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), expected);
    EXPECT_EQ(form->frameSelector->value(), expected);
    // Value v belongs to frame v - 2: a step up from 4 gives value 5 and frame 3, a step down
    // gives value 3 and frame 1.
    EXPECT_EQ(form->State().FrameIndex, expected - 2);
    EXPECT_TRUE(form->frameSelector->isEnabled());
    EXPECT_NE(form->gallery->Surface(), before) << "the step drew its frame";
}

// A plain QSpinBox takes ten steps for Page Up or for Ctrl with the wheel, which from 4 would end
// at 7. Those inputs are listed beside the simple ones to hold them to one step. The names serve
// directly as test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    EveryInput, SelectorInput,
    testing::Values(
        StepInput{"UpKey", [](QSpinBox* b) { QTest::keyClick(b, Qt::Key_Up); }, +1},
        StepInput{"DownKey", [](QSpinBox* b) { QTest::keyClick(b, Qt::Key_Down); }, -1},
        StepInput{"PageUp", [](QSpinBox* b) { QTest::keyClick(b, Qt::Key_PageUp); }, +1},
        StepInput{"PageDown", [](QSpinBox* b) { QTest::keyClick(b, Qt::Key_PageDown); }, -1},
        StepInput{"CtrlUpKey", [](QSpinBox* b) { QTest::keyClick(b, Qt::Key_Up, Qt::ControlModifier); }, +1},
        StepInput{"CtrlPageDown", [](QSpinBox* b) { QTest::keyClick(b, Qt::Key_PageDown, Qt::ControlModifier); }, -1},
        StepInput{"WheelUp", [](QSpinBox* b) { Turn(b, Notch, Qt::NoModifier); }, +1},
        StepInput{"WheelDown", [](QSpinBox* b) { Turn(b, -Notch, Qt::NoModifier); }, -1},
        StepInput{"CtrlWheelUp", [](QSpinBox* b) { Turn(b, Notch, Qt::ControlModifier); }, +1},
        StepInput{"CtrlWheelDown", [](QSpinBox* b) { Turn(b, -Notch, Qt::ControlModifier); }, -1},
        StepInput{"ThreeNotchesInOneEvent", [](QSpinBox* b) { Turn(b, 3 * Notch, Qt::NoModifier); }, +1},
        StepInput{"UpArrowButton", [](QSpinBox* b) { ClickArrow(b, QStyle::SC_SpinBoxUp); }, +1},
        StepInput{"DownArrowButton", [](QSpinBox* b) { ClickArrow(b, QStyle::SC_SpinBoxDown); }, -1}),
    [](const testing::TestParamInfo<StepInput>& info) { return std::string(info.param.name); });

// Page Up used to jump from 1 to 7 at once: only frame 5 was drawn and the
// selector stopped.
TEST_F(Window, PageUpFillsTheFramesInTurn)
{
    Start();
    QSignalSpy changes(form->frameSelector, &QSpinBox::valueChanged);
    for (int press = 0; press < 6; ++press) {
        // A disabled widget ignores keys, so an early stop is reported at the press where it
        // happened instead of as a wrong count at the end.
        ASSERT_TRUE(form->frameSelector->isEnabled()) << "before press " << press;
        QTest::keyClick(form->frameSelector, Qt::Key_PageUp);
    }
    ASSERT_EQ(changes.count(), 6);
    for (int k = 0; k < 6; ++k) {
        // The values run from 2 at k = 0 to 7 at k = 5, and change k must have drawn frame k.
        EXPECT_EQ(changes.at(k).at(0).toInt(), k + 2);
        const FrameGeometry g = FrameAt(k);
        // Y0 is the bottom row and Y1 the top one. Both edges belong to the frame, hence the + 1
        // in width and height.
        const QImage frame = form->gallery->Surface().copy(g.X0, g.Y1, g.X1 - g.X0 + 1, g.Y0 - g.Y1 + 1);
        QImage white(frame.size(), frame.format());
        white.fill(Qt::white);
        EXPECT_NE(frame, white) << "frame " << k << " is drawn";
    }
    EXPECT_FALSE(form->frameSelector->isEnabled()) << "stops at the last frame";
}

// The arrow click that reaches the last frame disables the selector inside
// the press; after Clear the selector must sit still at 1 and step again.
TEST_F(Window, ArrowToTheLastFrameThenClearLeavesTheSelectorStill)
{
    Start();
    // One below the end, so that the arrow click itself makes the step to 7.
    form->frameSelector->setValue(6);
    ClickArrow(form->frameSelector, QStyle::SC_SpinBoxUp);
    ASSERT_EQ(form->frameSelector->value(), 7);
    ASSERT_FALSE(form->frameSelector->isEnabled());
    form->clearButton->click();
    ASSERT_EQ(form->frameSelector->value(), 1);
    // A held arrow repeats on a timer. The wait runs the event loop long enough for a press still
    // taken as held to step again, which a check made at once would miss.
    QTest::qWait(1000);
    EXPECT_EQ(form->frameSelector->value(), 1) << "the selector stepped on its own";
    // Sitting still is not enough: the selector must also accept input again after being disabled
    // in the middle of a press.
    QTest::keyClick(form->frameSelector, Qt::Key_Up);
    EXPECT_EQ(form->frameSelector->value(), 2) << "the Up key no longer steps the selector";
}

}  // namespace
}  // namespace zorvix
