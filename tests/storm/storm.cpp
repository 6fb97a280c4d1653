// SPDX-License-Identifier: GPL-3.0-or-later
// zorvix_storm --seed N --actions N [--max-slider P] [--trace]
//
// Drives one real main window, headless, with a seeded random sequence of
// what a user can do, checks the window's invariants after every move and
// ends with a close confirmed during a render. Prints one summary line and
// exits 0; on the first fault prints the seed and the move's number and
// exits 1. P (16...40) is the highest Nmax slider position used, so that
// short runs stay short. --trace prints every move as it starts.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "tests/storm/storm_driver.h"

namespace {

using zorvix::storm::StormOptions;

// Fewer moves than this leave no room for the moves before Start and the close.
constexpr std::uint64_t FewestActions = 16;

std::optional<unsigned long long> Number(const char* text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0' && text[0] != '-' ? std::optional(value) : std::nullopt;
}

std::optional<StormOptions> ParseOptions(int argc, char* argv[])
{
    StormOptions options;
    bool seeded = false, counted = false;
    for (int k = 1; k < argc; k += 2) {
        const std::string name = argv[k];
        if (name == "--trace") {
            options.trace = true;
            --k;
            continue;
        }
        const std::optional<unsigned long long> value = k + 1 < argc ? Number(argv[k + 1]) : std::nullopt;
        if (!value)
            return std::nullopt;
        if (name == "--seed")
            options.seed = *value, seeded = true;
        else if (name == "--actions")
            options.actions = *value, counted = true;
        else if (name == "--max-slider" && *value >= 16 && *value <= 40)
            options.maxSlider = static_cast<int>(*value);
        else
            return std::nullopt;
    }
    if (!seeded || !counted || options.actions < FewestActions)
        return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::optional<StormOptions> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: zorvix_storm --seed N --actions N (at least %llu) [--max-slider 16...40] [--trace]\n",
                     static_cast<unsigned long long>(FewestActions));
        return 2;
    }
    zorvix::storm::WatchQtMessages();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The save dialog's folder memory lives in the user's settings: keep the
    // run's own, and a runtime folder of its own so that Qt has nothing to say.
    const QTemporaryDir settings, runtime;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const QTemporaryDir pictures;

    auto random = std::make_unique<zorvix::testing_support::CountingRandom>(options->seed);
    zorvix::testing_support::CountingRandom& draws = *random;
    auto form = std::make_unique<zorvix::MainWindow>(std::move(random));
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        std::fprintf(stderr, "zorvix_storm: the window was never shown\n");
        return 1;
    }
    zorvix::storm::Storm storm(*form, draws, *options, pictures.path());
    storm.Run();
    std::printf("%s\n", storm.Summary().c_str());
    form.reset();
    return 0;
}
