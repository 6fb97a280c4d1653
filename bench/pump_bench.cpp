// SPDX-License-Identifier: GPL-3.0-or-later
// The main render in the real window beside its event pumping: a default-view
// render at Nmax 133 and at Nmax 100000, each of which runs the window's
// events after every one of its 120,701 pixels, next to 120,701 bare
// processEvents() calls in the same window and run. Also times a gallery frame
// at Nmax 100000, right after a main render of the same view and without one.
// Then the window's render of the default view at Nmax 100000 beside
// zorvix-render drawing the same 400 x 300 view into a PNG file, as a whole
// process, start-up included. Runs on the platform given by QT_QPA_PLATFORM
// (offscreen if unset).
//
//   zorvix_pump_bench [--runs N] [--plain]

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/spawn_timer.h"
#include "ui/event_pump.h"
#include "ui/main_window.h"

namespace {

constexpr int ViewPixels = 401 * 301;

double Ms(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianMs(int runs, const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r)
        ms.push_back(Ms(run));
    return Median(ms);
}

void BareProcessEvents()
{
    for (int k = 0; k < ViewPixels; ++k)
        QCoreApplication::processEvents();
}

// Render and bare pumps take turns, so that a change in the machine's speed
// during the run weighs on both alike; the ratio is the median of the runs'.
void CompareWithPump(zorvix::MainWindow& form, int sliderPosition, int runs)
{
    form.nmaxSlider->setValue(sliderPosition);
    std::vector<double> render, pump, ratio;
    for (int r = 0; r < runs; ++r) {
        render.push_back(Ms([&] { form.RenderMainView(); }));
        pump.push_back(Ms(BareProcessEvents));
        ratio.push_back(render.back() / pump.back());
    }
    const zorvix::EventPump::Tally tally = form.Pump().Counts();
    std::printf("pumps so far: %llu run, %llu skipped (%s)\n", static_cast<unsigned long long>(tally.pumped),
                static_cast<unsigned long long>(tally.skipped), form.Pump().CanSkip() ? "can skip" : "cannot skip");
    std::printf("Nmax %6d: render %8.1f ms, %d bare processEvents() %8.1f ms, ratio %.2f (runs %.2f to %.2f)\n",
                form.State().Nmax, Median(render), ViewPixels, Median(pump), Median(ratio),
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
}

// The two take turns; each median is of its own runs.
void CompareWithRenderProgram(zorvix::MainWindow& form, int runs)
{
    form.nmaxSlider->setValue(40);  // Nmax 100000
    const std::vector<std::string> command = {
        ZORVIX_RENDER_BINARY, "--quiet", "--size", "400x300", "--nmax", "100000", "zorvix-pump-bench.png"};
    std::vector<double> window, program;
    for (int r = 0; r < runs; ++r) {
        window.push_back(Ms([&] { form.RenderMainView(); }));
        const zorvix::Run run = zorvix::Spawn(command, "/tmp");
        if (!run.ok) {
            std::printf("zorvix-render failed\n");
            return;
        }
        program.push_back(run.seconds * 1e3);
    }
    std::printf("default view, Nmax 100000: window render %8.1f ms, zorvix-render (whole process, PNG) %8.1f ms, "
                "ratio %.2f\n",
                Median(window), Median(program), Median(window) / Median(program));
}

// A frame of the view as the selector makes it; the selector then steps back.
double FrameMs(zorvix::MainWindow& form, int runs)
{
    return MedianMs(runs, [&] {
        form.frameSelector->setValue(2);
        form.frameSelector->setValue(1);
    });
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 5;
    bool plain = false;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--runs") == 0 && a + 1 < argc)
            runs = std::max(1, std::atoi(argv[++a]));
        else if (std::strcmp(argv[a], "--plain") == 0)
            plain = true;
    }
    zorvix::UseUnixEventDispatcher();
    QApplication app(argc, argv);
    zorvix::MainWindow form;
    if (plain)
        form.Counts().SetPath(zorvix::CountPath::Plain);
    form.show();
    form.Start();
    std::printf("%s kernel, %u worker threads\n", plain ? "plain" : "fast", form.Counts().Threads());
    CompareWithPump(form, 17, runs);  // Nmax 133
    CompareWithPump(form, 40, runs);  // Nmax 100000
    CompareWithRenderProgram(form, runs);

    // Two frames per run: the empty position renders nothing.
    std::printf("frame at Nmax 100000 right after the main render: %8.1f ms\n", FrameMs(form, runs));
    form.nmaxSlider->setValue(39);
    form.RenderMainView();
    form.nmaxSlider->setValue(40);
    std::printf("frame at Nmax 100000 with no main render of it:  %8.1f ms\n", FrameMs(form, runs));
    return 0;
}
