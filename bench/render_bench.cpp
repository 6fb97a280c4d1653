// `zorvix render` in-process: a 3840 x 2160 picture of the default view at
// Nmax 10000 (the goal is under 5 s on two cores, PNG included) and the
// largest picture, 16384 x 16384 at Nmax 100, with the peak memory it takes
// beside the picture's own bytes. The cases run 4k first, so a
// case's peak is the largest so far: give the large one alone to see its own.
//
//   zorvix_render_bench [--case 4k|largest]... [--threads N]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <sys/resource.h>

#include "app/render_options.h"
#include "render/big_picture.h"
#include "render/picture_output.h"

namespace {

struct Case {
    const char* name;
    const char* size;
    const char* nmax;
};

constexpr Case Cases[] = {{"4k", "3840x2160", "10000"}, {"largest", "16384x16384", "100"}};

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double Seconds(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

void Run(const Case& c, const char* threads)
{
    QStringList args{QStringLiteral("zorvix"), QStringLiteral("--size"), QString::fromLatin1(c.size),
                     QStringLiteral("--nmax"), QString::fromLatin1(c.nmax), QStringLiteral("bench.png")};
    if (threads != nullptr)
        args << QStringLiteral("--threads") << QString::fromLatin1(threads);
    const zorvix::RenderOptions o = zorvix::ParseRenderCommand(args).options;
    const zorvix::ExplorationState s = zorvix::RenderState(o);
    zorvix::ColouringState colouring = zorvix::RenderColouring(s, 1);
    QImage picture(o.width, o.height, QImage::Format_RGB888);
    zorvix::WorkerPool pool(o.threads);
    QElapsedTimer t;
    t.start();
    static_cast<void>(zorvix::RenderBigPicture(s, colouring, o.boxes, &pool, picture));
    const double render = Seconds(t);
    QFile sink(QStringLiteral("/dev/null"));
    sink.open(QIODevice::WriteOnly);
    t.restart();
    static_cast<void>(zorvix::WritePicture(sink, picture, zorvix::PictureType::Png));
    const double png = Seconds(t);
    std::printf("%-8s %11s Nmax %6s, %u workers: render %6.2f s, PNG %6.2f s, total %6.2f s; "
                "peak %7.1f MiB, picture %7.1f MiB\n",
                c.name, c.size, c.nmax, o.threads, render, png, render + png, PeakMiB(),
                static_cast<double>(picture.sizeInBytes()) / (1024.0 * 1024.0));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> chosen;
    const char* threads = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--case") == 0)
            chosen.emplace_back(argv[i + 1]);
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = argv[i + 1];
    }
    for (const Case& c : Cases)
        if (chosen.empty() || std::find(chosen.begin(), chosen.end(), c.name) != chosen.end())
            Run(c, threads);
    return 0;
}
