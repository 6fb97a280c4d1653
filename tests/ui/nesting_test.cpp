// SPDX-License-Identifier: GPL-3.0-or-later
// Presses during a render start renders nested in it, up to a bound; beyond
// it they wait and none is lost. So does the paint an expose of the view asks for.
#include <QExposeEvent>
#include <QSlider>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "tests/ui/main_window_fixture.h"

namespace zorvix {
namespace {

class Nesting : public testing_support::Window {
protected:
    int deepest = 0;

    void SetUp() override
    {
        Window::SetUp();
        Start();
        form->nmaxSlider->setValue(17);  // Nmax 133: events run after every pixel
    }

    void NoteDepth() { deepest = std::max(deepest, form->RenderDepth()); }

    // Posts `presses` picker presses, each from inside the render the one
    // before starts, so that all of them arrive while renders are under way;
    // the picker's 50 pixels per unit give every press its own z0. `before`
    // runs ahead of each press, `afterLast` inside the last press's render.
    void ChainPresses(int presses, std::function<void(int)> before, std::function<void()> afterLast = {})
    {
        m_press = [this, presses, before = std::move(before), afterLast = std::move(afterLast)](int k) {
            NoteDepth();
            if (before)
                before(k);
            QTimer::singleShot(0, form.get(), [this, presses, &afterLast, k] {
                if (k + 1 < presses)
                    m_press(k + 1);
                else if (afterLast)
                    afterLast();
            });
            ClickPicker(k % 40, -k / 40);
        };
        QTimer::singleShot(0, form.get(), [this] { m_press(0); });
    }

    // Starts a render for the chain to run in, and runs events until `done`.
    void RenderUntil(const std::function<bool()>& done, const char* never)
    {
        form->Start();
        for (int handled = 0; !done(); ++handled) {
            QApplication::processEvents();
            ASSERT_LT(handled, 100000) << never;
        }
    }

private:
    std::function<void(int)> m_press;
};

TEST_F(Nesting, PressesBeyondTheBoundWaitAndAllTakeEffect)
{
    const int presses = MainWindow::MaxRenderNesting + 10;
    const int rendersBefore = Renders();
    std::vector<std::uintptr_t> stackAt(MainWindow::MaxRenderNesting + 2, 0);
    ChainPresses(presses, [&](int) {
        int local = 0;
        const auto depth = static_cast<std::size_t>(form->RenderDepth());
        if (depth < stackAt.size() && stackAt[depth] == 0)
            stackAt[depth] = reinterpret_cast<std::uintptr_t>(&local);
    });
    ASSERT_NO_FATAL_FAILURE(
        RenderUntil([&] { return form->State().RenderDone == 1 && Renders() - rendersBefore >= presses + 1; },
                    "the held presses never all took effect"));
    EXPECT_EQ(deepest, MainWindow::MaxRenderNesting) << "renders nest up to the bound and no deeper";
    EXPECT_EQ(Renders() - rendersBefore, presses + 1) << "every press rendered once, none lost";
    const int last = presses - 1;
    EXPECT_EQ(form->State().Xo, (last % 40) * 0.02L) << "the presses took effect in their order";
    EXPECT_EQ(form->State().Yo, (last / 40) * 0.02L);

    const std::uintptr_t first = stackAt[1], deep = stackAt[MainWindow::MaxRenderNesting];
    ASSERT_GT(first, deep);
    std::printf("stack per nested render: %.0f bytes\n",
                static_cast<double>(first - deep) / (MainWindow::MaxRenderNesting - 1));
}

// The window system may expose the view again and again while renders are
// nested as deep as they may go; each paint of the view starts a render, so
// the paint waits like a press until a level returns, and then runs.
TEST_F(Nesting, ExposesAtTheBoundWaitInsteadOfNestingDeeper)
{
    const int presses = MainWindow::MaxRenderNesting - 1;  // with Start, renders nest exactly to the bound
    const int rendersBefore = Renders();
    int exposes = 0;
    std::function<void()> expose = [&] {
        NoteDepth();
        if (form->RenderDepth() < MainWindow::MaxRenderNesting || ++exposes > 30)
            return;
        QExposeEvent e(QRegion(form->view->geometry()));
        QCoreApplication::sendEvent(form->windowHandle(), &e);
        QTimer::singleShot(0, form.get(), expose);
    };
    ChainPresses(presses, {}, expose);
    ASSERT_NO_FATAL_FAILURE(RenderUntil([&] { return form->State().RenderDone == 1 && form->RenderDepth() == 0; },
                                        "the renders never ended"));
    QApplication::processEvents();
    EXPECT_EQ(deepest, MainWindow::MaxRenderNesting) << "an expose at the bound nested a render beyond it";
    EXPECT_GT(exposes, 1) << "the view was exposed at the bound";
    EXPECT_GE(Renders() - rendersBefore, presses + 2) << "the paint that waited never ran";
    EXPECT_EQ(form->RenderDepth(), 0);
    EXPECT_EQ(form->State().RenderDone, 1);
}

}  // namespace
}  // namespace zorvix
