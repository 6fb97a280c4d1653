// SPDX-License-Identifier: GPL-3.0-or-later
// The window's renders interrupted by every kind of handler give the same
// pictures and state with the fast counts as with the plain reference kernel.
#include <QSlider>
#include <QSpinBox>
#include <cctype>

#include "tests/ui/main_window_fixture.h"

namespace zorvix {
namespace {

using testing_support::CountingRandom;

// Answers Yes to the close question as soon as it shows.
struct CloseAnswer : testing_support::Window {
    using Window::AnswerNextMessageBox;
};

// The answer is arranged before close(), because the question comes up inside that call and
// close() returns only once it is answered.
void CloseConfirmed(MainWindow& form)
{
    CloseAnswer::AnswerNextMessageBox(QMessageBox::Yes);
    form.close();
}

// What both kernels must agree on. The images are held by value, so they outlive the window that
// drew them.
struct Outcome {
    QImage view, gallery;
    Extended Xo, Yo, Pxc, dP;
    std::int32_t Nmax;
    Coord16 CurX, CurY;
    Flag RenderDone;
    bool terminating;
};

// before may be null and is checked, but during is called unchecked, so each scenario must set it.
struct Scenario {
    const char* name;
    std::function<void(MainWindow&)> before;  // runs before the render is started
    std::function<void(MainWindow&)> during;  // posted: runs at the render's first pump
};

void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

// A press dx, dy window pixels from the picker centre.
void ClickPicker(MainWindow& form, int dx, int dy)
{
    const QPoint at(DefaultPickerCenterX + dx, DefaultPickerCenterY + dy);
    QTest::mouseClick(form.centralWidget(), Qt::LeftButton, {}, at);
}

// Each call builds its own window and random source, so nothing from the run with one path carries
// over into the run with the other.
Outcome RunScenario(const Scenario& scenario, CountPath path)
{
    MainWindow form(std::make_unique<CountingRandom>());
    form.Counts().SetPath(path);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    form.Start();
    form.nmaxSlider->setValue(17);  // Nmax 133: events run after every pixel
    if (scenario.before)
        scenario.before(form);
    // Posted after the set-up and just before Start(), so that an earlier event pump cannot use
    // the handler up outside the render it is meant to interrupt. With the form as context, Qt
    // drops the call if the window is destroyed first.
    QTimer::singleShot(0, &form, [&form, &scenario] { scenario.during(form); });
    form.Start();
    const ExplorationState& s = form.State();
    // Read before the close below, so terminating tells whether the scenario itself closed the
    // window.
    Outcome o{form.view->Surface(), form.gallery->Surface(), s.Xo, s.Yo, s.Pxc, s.dP, s.Nmax, s.CurX, s.CurY,
              s.RenderDone,         form.Terminating()};
    // The confirmed close scenario has already hidden the window, and closing it again is skipped.
    if (form.isVisible())
        CloseConfirmed(form);
    EXPECT_EQ(form.Counts().Threads(), 0u) << "a confirmed close joins every worker";
    return o;
}

class FastPath : public testing::TestWithParam<Scenario> {};

TEST_P(FastPath, GivesThePlainKernelsPicturesAndState)
{
    // The checks are EXPECT rather than ASSERT, so a single run reports each picture or field that
    // differs.
    const Outcome fast = RunScenario(GetParam(), CountPath::Fast);
    const Outcome plain = RunScenario(GetParam(), CountPath::Plain);
    EXPECT_TRUE(fast.view == plain.view);
    EXPECT_TRUE(fast.gallery == plain.gallery);
    EXPECT_EQ(fast.Xo, plain.Xo);
    EXPECT_EQ(fast.Yo, plain.Yo);
    EXPECT_EQ(fast.Pxc, plain.Pxc);
    EXPECT_EQ(fast.dP, plain.dP);
    EXPECT_EQ(fast.Nmax, plain.Nmax);
    EXPECT_EQ(fast.CurX, plain.CurX);
    EXPECT_EQ(fast.CurY, plain.CurY);
    EXPECT_EQ(fast.RenderDone, plain.RenderDone);
    EXPECT_EQ(fast.terminating, plain.terminating);
}

INSTANTIATE_TEST_SUITE_P(
    NestedRenders, FastPath,
    testing::Values(Scenario{"picker press", nullptr, [](MainWindow& f) { ClickPicker(f, 49, 0); }},
                    Scenario{"two picker presses, the second inside the first", nullptr,
                             [](MainWindow& f) {
                                 // The second press is posted before the first is made, so the
                                 // render which the first press starts picks it up at its own
                                 // pump.
                                 QTimer::singleShot(0, &f, [&f] { ClickPicker(f, -20, -20); });
                                 ClickPicker(f, 49, 0);
                             }},
                    Scenario{"slider to a higher limit", nullptr, [](MainWindow& f) { f.nmaxSlider->setValue(19); }},
                    Scenario{"slider down to 100 where events stop", nullptr,
                             [](MainWindow& f) { f.nmaxSlider->setValue(16); }},
                    Scenario{"colour menu", nullptr, [](MainWindow& f) { f.SelectColourMode(4); }},
                    Scenario{"fractal menu", nullptr, [](MainWindow& f) { f.SelectFractal(10); }},
                    Scenario{"left-hand frame", nullptr, [](MainWindow& f) { f.frameSelector->setValue(2); }},
                    Scenario{"right-hand frame", [](MainWindow& f) { f.frameSelector->setValue(2); },
                             [](MainWindow& f) { f.frameSelector->setValue(3); }},
                    Scenario{"left frame with the slider moved first", nullptr,
                             [](MainWindow& f) {
                                 // Both changes happen in one handler, so the frame is asked for
                                 // under the new limit while the outer render is still
                                 // interrupted.
                                 f.nmaxSlider->setValue(20);
                                 f.frameSelector->setValue(2);
                             }},
                    Scenario{"confirmed close", nullptr, [](MainWindow& f) { CloseConfirmed(f); }}),
    [](const testing::TestParamInfo<Scenario>& i) {
        // GoogleTest accepts only letters, digits and underscores here, so "picker press" becomes
        // "picker_press". Names must still differ after that replacement. The cast is needed
        // because isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = i.param.name; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
}  // namespace zorvix
