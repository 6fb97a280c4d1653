// SPDX-License-Identifier: GPL-3.0-or-later
// zorvix-render's picture at the default size is the window's view after
// Start, pixel for pixel, for the same seed.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "tests/cli/render_process.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/menus.h"

namespace zorvix {
namespace {

using testing_support::RunRender;

// zorvix-render's picture for `arguments`, whose OUTPUT is view.png.
QImage RenderedView(const QStringList& arguments)
{
    const QTemporaryDir dir;
    const auto run = RunRender(arguments, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.constData();
    return QImage(dir.filePath(QStringLiteral("view.png")));
}

void ExpectSamePixels(const QImage& picture, const QImage& view, const std::string& what)
{
    ASSERT_EQ(picture.size(), view.size()) << what;
    const std::optional<QPoint> at = testing_support::FirstDifference(picture, view);
    ASSERT_FALSE(at) << "pixel " << at->x() << "," << at->y() << " differs: " << what;
}

struct Look {
    std::string name;
    std::uint8_t mode;
    std::uint64_t seed;
};

void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name;
}

class WindowBesideCommand : public testing_support::Window, public testing::WithParamInterface<Look> {
protected:
    // The window draws from the command line's generator, seeded alike.
    void SetUp() override
    {
        auto counting = std::make_unique<testing_support::CountingRandom>(GetParam().seed);
        random = counting.get();
        form = std::make_unique<MainWindow>(std::move(counting));
        Window::SetUp();
    }

    // The window's first render, in the case's colour mode: the Color menu
    // is off before Start, so the mode is set the way its handler sets it.
    void StartInMode()
    {
        form->State().ColorMode = GetParam().mode;
        Start();
        ASSERT_EQ(random->Ints(), std::uint64_t{ShuffleDrawsPerRender}) << "the window rendered more than once";
        ASSERT_EQ(random->Reals(), std::uint64_t{FactorDrawsPerRender});
    }

    QStringList Arguments(std::uint64_t seed) const
    {
        return {QStringLiteral("--mode"), QString::number(GetParam().mode), QStringLiteral("--seed"),
                QString::number(seed), QStringLiteral("view.png")};
    }
};

TEST_P(WindowBesideCommand, SamePixelsAsTheViewAfterStart)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    ExpectSamePixels(RenderedView(Arguments(GetParam().seed)), form->view->Surface(), "after Start");
}

class RandomModeBesideCommand : public WindowBesideCommand {};

// The comparison has teeth where the draws matter: another seed's picture
// differs from the window's somewhere.
TEST_P(RandomModeBesideCommand, AnotherSeedDrawsOtherColours)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    const QTemporaryDir dir;
    ASSERT_EQ(RunRender(Arguments(GetParam().seed + 1), dir.path()).status, 0);
    const QImage picture(dir.filePath(QStringLiteral("view.png")));
    EXPECT_NE(picture.convertToFormat(QImage::Format_RGB32),
              form->view->Surface().convertToFormat(QImage::Format_RGB32));
}

// Edit > Copy location: the command on the clipboard, run at its default
// size, draws the view the window shows, after zooms, a new z0, other
// boxes and spread, and in a mode that draws random colours; also past the
// depth where 80-bit numbers stop giving each pixel its own point.
class CopiedLocation : public testing_support::Window {
protected:
    void ExpectCommandDrawsTheView()
    {
        form->copyLocationAction->trigger();
        QStringList words = QGuiApplication::clipboard()->text().split(QLatin1Char(' '));
        ASSERT_GE(words.size(), 3);
        ASSERT_EQ(words.front(), QStringLiteral("zorvix-render"));
        ASSERT_EQ(words.back(), QStringLiteral("view.png"));
        words.removeFirst();
        ExpectSamePixels(RenderedView(words), form->view->Surface(), words.join(' ').toStdString());
    }
};

TEST_F(CopiedLocation, DrawsTheViewAfterZoomsInARandomMode)
{
    Start();
    form->scaleOneFifth->setChecked(true);
    ClickView(123, 77);
    ClickView(301, 250);
    ClickPicker(-7, 12);
    form->redBox->setChecked(false);
    form->blueBox->setChecked(true);
    form->spreadSlider->setValue(123);
    form->findChild<QAction*>(ColourActionName(ModeRandom1))->trigger();
    ASSERT_NO_FATAL_FAILURE(ExpectCommandDrawsTheView());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("--colour-draws")));
}

// Past the wall the window holds the view exactly and counts it in
// certified arithmetic, as zorvix-render's auto does: no blocks, and the
// copied command says so.
TEST_F(CopiedLocation, DrawsTheDeepViewPastTheDepthOf80BitNumbers)
{
    Start();
    form->nmaxSlider->setValue(24);  // Nmax 1000
    form->scaleOneTenth->setChecked(true);
    // Towards c = i, a boundary point whose count bands show at every depth.
    for (int k = 0; k < 19; ++k) {
        const ExplorationState& s = form->State();
        const auto x = static_cast<int>(std::lround((0 - (s.Pxc - s.dP)) / (2 * s.dP / 400)));
        const auto y = static_cast<int>(std::lround(((s.Pyc + s.dPy) - 1) / (2 * s.dPy / 300)));
        ClickView(std::clamp(x, 1, 399), std::clamp(y, 1, 299));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectCommandDrawsTheView());
    const QString command = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(command.contains(QStringLiteral("--arithmetic certified"))) << command.toStdString();
    // The same view in 80-bit numbers is blocks: rows near im = 1 share
    // their points in runs of about a hundred. The window drew otherwise.
    QStringList words = command.split(QLatin1Char(' '));
    words.removeFirst();
    words.replace(words.indexOf(QStringLiteral("certified")), QStringLiteral("x87"));
    const QImage blocks = RenderedView(words).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(blocks.size(), QSize(400, 300));
    const QImage view = form->view->Surface().convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            differ += blocks.pixel(x, y) != view.pixel(x, y) ? 1 : 0;
    EXPECT_GT(differ, 1000) << command.toStdString();

    // A gallery frame of the deep view is deep too: its pixel (k, l) is the
    // view's (2k, 2l from the bottom), the row below the view left out.
    form->frameSelector->setValue(2);
    const ExplorationState& s = form->State();
    const QImage frame = form->gallery->Surface().convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < 200; ++k)
        for (int l = 1; l <= 150; ++l)
            ASSERT_EQ(frame.pixel(s.FrameX0 + k, s.FrameY0 - l), view.pixel(2 * k, 300 - 2 * l)) << k << "," << l;
}

const Look Random1{"Random1", ModeRandom1, 20240613};
const Look Special3{"Special3_random_factors", ModeSpecial3, 77};

INSTANTIATE_TEST_SUITE_P(Modes, WindowBesideCommand, testing::Values(Look{"Colors", ModeColours, 1}, Random1, Special3),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Modes, RandomModeBesideCommand, testing::Values(Random1, Special3),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zorvix
