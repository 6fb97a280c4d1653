// Presses during a render start renders nested in it, up to a bound; beyond
// it they wait and none is lost.
#include <QExposeEvent>
#include <QSlider>
#include <QWindow>
#include <cstdio>

#include "tests/ui/main_window_fixture.h"

namespace zorvix {
namespace {

using testing_support::MainWindow;

TEST_F(MainWindow, PressesBeyondTheNestingBoundWaitAndAllTakeEffect)
{
    Start();
    form->TrackBar2->setValue(17);  // Nmax 133: events run after every pixel
    const int presses = TForm1::MaxRenderNesting + 10;
    const int rendersBefore = draws / 43;
    int deepest = 0, handled = 0;
    std::vector<std::uintptr_t> stackAt(TForm1::MaxRenderNesting + 2, 0);
    // Each press is posted from inside the render of the one before, so all
    // of them arrive while renders are under way; the picker's 50 pixels per
    // unit make every press a different z0.
    std::function<void(int)> press = [&](int k) {
        int local = 0;
        const int depth = form->RenderDepth();
        deepest = std::max(deepest, depth);
        if (depth < static_cast<int>(stackAt.size()) && stackAt[static_cast<std::size_t>(depth)] == 0)
            stackAt[static_cast<std::size_t>(depth)] = reinterpret_cast<std::uintptr_t>(&local);
        if (k + 1 < presses)
            QTimer::singleShot(0, form.get(), [&press, k] { press(k + 1); });
        ClickWindow(490 + k % 40, 400 - k / 40);
    };
    QTimer::singleShot(0, form.get(), [&press] { press(0); });
    form->Button1Click();
    while (form->State().RenderDone == 0 || draws / 43 - rendersBefore < presses + 1) {
        QApplication::processEvents();
        ASSERT_LT(++handled, 100000) << "the held presses never all took effect";
    }
    EXPECT_EQ(deepest, TForm1::MaxRenderNesting) << "renders nest up to the bound and no deeper";
    EXPECT_EQ(draws / 43 - rendersBefore, presses + 1) << "every press rendered once, none lost";
    const int last = presses - 1;
    EXPECT_EQ(form->State().Xo, (last % 40) * 0.02L) << "the presses took effect in their order";
    EXPECT_EQ(form->State().Yo, (last / 40) * 0.02L);

    const std::uintptr_t first = stackAt[1], deep = stackAt[TForm1::MaxRenderNesting];
    ASSERT_GT(first, deep);
    std::printf("stack per nested render: %.0f bytes\n",
                static_cast<double>(first - deep) / (TForm1::MaxRenderNesting - 1));
}

// The window system may expose the view again and again while renders are
// nested as deep as they may go; each paint of the view starts a render, so
// the paint waits like a press until a level returns, and then runs.
TEST_F(MainWindow, ExposesAtTheNestingBoundWaitInsteadOfNestingDeeper)
{
    Start();
    form->TrackBar2->setValue(17);  // Nmax 133: events run after every pixel
    const int presses = TForm1::MaxRenderNesting - 1;  // with Start, renders nest exactly to the bound
    const int rendersBefore = draws / 43;
    int deepest = 0, exposes = 0, handled = 0;
    std::function<void()> expose = [&] {
        deepest = std::max(deepest, form->RenderDepth());
        if (form->RenderDepth() < TForm1::MaxRenderNesting || ++exposes > 30)
            return;
        QExposeEvent e(QRegion(form->PaintBox1->geometry()));
        QCoreApplication::sendEvent(form->windowHandle(), &e);
        QTimer::singleShot(0, form.get(), expose);
    };
    std::function<void(int)> press = [&](int k) {
        deepest = std::max(deepest, form->RenderDepth());
        QTimer::singleShot(0, form.get(), [&, k] {
            if (k + 1 < presses)
                press(k + 1);
            else
                expose();
        });
        ClickWindow(490 + k % 40, 400 - k / 40);
    };
    QTimer::singleShot(0, form.get(), [&press] { press(0); });
    form->Button1Click();
    while (form->State().RenderDone == 0 || form->RenderDepth() > 0) {
        QApplication::processEvents();
        ASSERT_LT(++handled, 100000) << "the renders never ended";
    }
    QApplication::processEvents();
    EXPECT_EQ(deepest, TForm1::MaxRenderNesting) << "an expose at the bound nested a render beyond it";
    EXPECT_GT(exposes, 1) << "the view was exposed at the bound";
    EXPECT_GE(draws / 43 - rendersBefore, presses + 2) << "the paint that waited never ran";
    EXPECT_EQ(form->RenderDepth(), 0);
    EXPECT_EQ(form->State().RenderDone, 1);
}

}  // namespace
}  // namespace zorvix
