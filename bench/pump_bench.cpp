// Compares a default-view render at Nmax 133, which runs the window's events
// after every one of its 120,701 pixels, with 120,701 bare processEvents()
// calls in the same window: the render's own work beside the pump must stay
// small. Runs on the platform given by QT_QPA_PLATFORM (offscreen if unset).
//
//   zorvix_pump_bench [--runs N]

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/Unit1.h"

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 5;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    QApplication app(argc, argv);
    zorvix::TForm1 form;
    form.show();
    form.Button1Click();
    form.TrackBar2->setValue(17);  // Nmax 133

    std::vector<double> render, pump;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        form.DrawMandel();
        render.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        t.restart();
        for (int k = 0; k < 401 * 301; ++k)
            QCoreApplication::processEvents();
        pump.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const double r = Median(render), p = Median(pump);
    std::printf("render at Nmax 133 (pumped per pixel): %8.1f ms\n", r);
    std::printf("120701 bare processEvents() calls:     %8.1f ms\n", p);
    std::printf("render work beside the pump:           %8.1f ms (%.0f%% of the render)\n", r - p, 100 * (r - p) / r);
    return 0;
}
