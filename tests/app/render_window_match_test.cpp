// SPDX-License-Identifier: GPL-3.0-or-later
// zorvix-render's picture at the default size is the window's view after
// Start, pixel for pixel, for the same seed.
#include <QTemporaryDir>

#include "tests/cli/render_process.h"
#include "tests/ui/main_window_fixture.h"

namespace zorvix {
namespace {

using testing_support::RunRender;

// The command line's generator, counting its draws so that the test knows
// the window's picture is its first render's.
class SeededRandom final : public RandomSource {
public:
    SeededRandom(std::uint64_t seed, int* ints, int* reals) : m_engine(seed), m_ints(ints), m_reals(reals) {}
    std::int32_t NextInt(std::int32_t n) override
    {
        ++*m_ints;
        return m_engine.NextInt(n);
    }
    Extended NextReal() override
    {
        ++*m_reals;
        return m_engine.NextReal();
    }

private:
    EngineRandom m_engine;
    int* m_ints;
    int* m_reals;
};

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
    int ints = 0;
    int reals = 0;

    void SetUp() override
    {
        form = std::make_unique<MainWindow>(std::make_unique<SeededRandom>(GetParam().seed, &ints, &reals));
        Window::SetUp();
    }

    // The window's first render, in the case's colour mode: the Color menu
    // is off before Start, so the mode is set the way its handler sets it.
    void StartInMode()
    {
        form->State().ColorMode = GetParam().mode;
        Start();
        ASSERT_EQ(ints, 14 + 29) << "the window rendered more than once";
        ASSERT_EQ(reals, 3);
    }

    QStringList Arguments(std::uint64_t seed) const
    {
        return {QStringLiteral("--mode"), QString::number(GetParam().mode),
                QStringLiteral("--seed"), QString::number(seed), QStringLiteral("view.png")};
    }
};

TEST_P(WindowBesideCommand, SamePixelsAsTheViewAfterStart)
{
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    const QTemporaryDir dir;
    const auto run = RunRender(Arguments(GetParam().seed), dir.path());
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QImage picture(dir.filePath(QStringLiteral("view.png")));
    const QImage& view = form->view->Surface();
    ASSERT_EQ(picture.size(), view.size());
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), view.pixel(x, y)) << x << "," << y;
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

const Look Random1{"Random1", ModeRandom1, 20240613};
const Look Special3{"Special3_random_factors", ModeSpecial3, 77};

INSTANTIATE_TEST_SUITE_P(Modes, WindowBesideCommand, testing::Values(Look{"Colors", ModeColors, 1}, Random1, Special3),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Modes, RandomModeBesideCommand, testing::Values(Random1, Special3),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zorvix
