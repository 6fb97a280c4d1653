// SPDX-License-Identifier: GPL-3.0-or-later
// zorvix-render measured as a user meets it, as whole processes, and its
// counting beside its PNG encoding in-process.
//
//   zorvix_render_bench --startup [--runs N]   median start-up beside zorvix --version and an empty program
//   zorvix_render_bench --large [--huge] [--folder DIR]
//                         20000 x 20000 into PPM and PNG (and 65536 x 65536 into PNG with --huge):
//                         peak RSS, wall time and file size
//   zorvix_render_bench --encoding [--size N] [--compression N]
//                         an N x N picture at Nmax 100: the time counting and the time encoding
//   zorvix_render_bench --colour [--size N] [--runs N] [--threads N]
//                         the default view at Nmax 1000, N x 3N/4: counting and colouring with each
//                         colouring for prints beside the mode's colours alone (no file)
//   zorvix_render_bench --movie [--deep] [--frames N] [--size WxH] [--nmax N] [--runs N] [--threads N]
//                         a zoom from the default view into PNG frames: near a minibrot to 1e-12 (300
//                         frames, 1280x720, Nmax 1000), or with --deep near c = i to 1e-30 (40 frames,
//                         320x240, certified from about 1e-16 on):
//                         frames a second as one movie and as separate stills, both in-process, and the
//                         movie's cost per frame over the still's

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/spawn_timer.h"
#include "cli/movie_options.h"
#include "cli/render_command.h"
#include "cli/render_options.h"
#include "picture/picture_render.h"
#include "picture/png_stream.h"

namespace {

using namespace zorvix;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The three commands take turns, so that a change in the machine's speed
// shows in all three alike.
int Startup(int runs)
{
    const std::string folder = "/tmp";
    const std::vector<std::pair<const char*, std::vector<std::string>>> commands = {
        {"empty C program", {ZORVIX_EMPTY_PROGRAM}},
        {"zorvix-render --quiet --size 1x1 x.ppm",
         {ZORVIX_RENDER_BINARY, "--quiet", "--size", "1x1", "zorvix-bench-1x1.ppm"}},
        {"zorvix --version", {ZORVIX_BINARY, "--version"}},
    };
    std::vector<std::vector<double>> times(commands.size());
    for (int r = 0; r < runs; ++r)
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Run run = Spawn(commands[c].second, folder);
            if (!run.ok) {
                std::fprintf(stderr, "%s failed\n", commands[c].first);
                return 1;
            }
            times[c].push_back(1000 * run.seconds);
        }
    unlink("/tmp/zorvix-bench-1x1.ppm");
    std::printf("start-up, median of %d runs each, whole processes:\n", runs);
    for (std::size_t c = 0; c < commands.size(); ++c)
        std::printf("  %-42s %7.2f ms\n", commands[c].first, Median(times[c]));
    return 0;
}

long long FileBytes(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

int Large(bool huge, const std::string& folder)
{
    struct Case {
        const char* size;
        const char* name;
    };
    std::vector<Case> cases = {{"20000x20000", "large.ppm"}, {"20000x20000", "large.png"}};
    if (huge)
        cases.push_back({"65536x65536", "huge.png"});
    std::printf("%-12s %-6s %12s %10s %16s\n", "size", "type", "peak RSS MB", "wall s", "file bytes");
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        const Run run = Spawn({ZORVIX_RENDER_BINARY, "--quiet", "--nmax", "100", "--size", c.size, path});
        const long long bytes = FileBytes(path);
        unlink(path.c_str());
        if (!run.ok) {
            std::fprintf(stderr, "%s %s failed\n", c.size, c.name);
            return 1;
        }
        std::printf("%-12s %-6s %12.1f %10.1f %16lld\n", c.size, std::strrchr(c.name, '.') + 1,
                    run.peakKilobytes / 1024.0, run.seconds, bytes);
    }
    return 0;
}

// The render with a band hook that only takes the bands, then with one that
// PNG-encodes them (the bytes thrown away): the first is the counting and
// colouring alone, the difference and the time inside the hook the encoding.
int Encoding(std::int32_t side, int compression)
{
    RenderOptions o;
    o.width = side;
    o.height = side;
    o.seed = 1;
    const PictureView view = RenderView(o);
    WorkerPool pool(WorkerPool::DefaultThreads());
    double encoding = 0;
    PngStream png(side, side, compression);
    const auto time = [&](bool encode) {
        ColouringState c = RenderColouring(o.view.Nmax, 1);
        PictureHooks hooks;
        hooks.band = [&](const PictureBand& band) {
            if (!encode)
                return true;
            const Clock::time_point start = Clock::now();
            const bool ok = png.Rows(band.rgb, band.rows);
            static_cast<void>(png.Take());
            encoding += std::chrono::duration<double>(Clock::now() - start).count();
            return ok;
        };
        const Clock::time_point start = Clock::now();
        const PictureOutcome outcome = RenderPictureRows(view, RenderColours(o), c, o.boxes, &pool, 0, side, hooks);
        return outcome == PictureOutcome::Done ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
    };
    const double counting = time(false);
    if (!png.Begin())
        return 1;
    const double both = time(true);
    std::printf("%dx%d at Nmax 100, %u threads, PNG level %d:\n", side, side, pool.Size(), compression);
    std::printf("  counting and colouring alone  %8.2f s\n", counting);
    std::printf("  with PNG encoding             %8.2f s\n", both);
    std::printf("  time inside the encoder       %8.2f s (main thread, while the workers count the next band)\n",
                encoding);
    return counting < 0 || both < 0 ? 1 : 0;
}

// The colourings take turns, run after run, so that a change in the
// machine's speed shows in all alike; the median of each, and its ratio to
// the mode's colours alone.
int PrintColours(std::int32_t side, int runs, unsigned threads)
{
    RenderOptions o;
    o.width = side;
    o.height = side * 3 / 4;
    o.view.Nmax = 1000;
    o.seed = 1;
    const PictureView view = RenderView(o);
    WorkerPool pool(threads);
    struct Case {
        const char* name;
        PrintColouring print;
        double goal;
    };
    std::vector<Case> cases(6);
    cases[0] = {"mode colours (integer counts)", {}, 1};
    cases[1] = {"--smooth", {}, 1.1};
    cases[1].print.smooth = true;
    cases[2] = {"--distance", {}, 1.5};
    cases[2].print.distance = true;
    cases[3] = {"--smooth --palette (3 colours)", {}, 1.1};
    cases[3].print.smooth = true;
    cases[3].print.palette.emplace(std::vector<Colour>{0x0000FF, 0x00FFFF, 0x800000});
    cases[4] = {"--samples 3", {}, 9.5};
    cases[4].print.samples = 3;
    cases[5] = {"--samples 3 --adaptive", {}, 4};
    cases[5].print.samples = 3;
    cases[5].print.adaptive = true;
    std::vector<std::vector<double>> times(cases.size());
    for (int r = 0; r < runs; ++r)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            ColouringState c = RenderColouring(o.view.Nmax, 1);
            PictureHooks hooks;
            hooks.band = [](const PictureBand&) { return true; };
            const Clock::time_point start = Clock::now();
            if (RenderPictureRows(view, RenderColours(o), c, o.boxes, &pool, 0, o.height, hooks, cases[k].print)
                != PictureOutcome::Done)
                return 1;
            times[k].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
    // On a shared machine a run is only ever slowed: the fastest of each
    // colouring, and its ratio, is the steadier figure. Where the machine's
    // speed changes within the runs, the steadiest is the median of each
    // run's own ratio to the mode's colours of the same run.
    const double base = Median(times[0]);
    const double fastestBase = *std::min_element(times[0].begin(), times[0].end());
    std::printf("default view, Nmax 1000, %dx%d, %u workers beside the main thread, median and fastest of %d runs,\n"
                "and the median of each run's ratio:\n",
                o.width, o.height, pool.Size(), runs);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const double fastest = *std::min_element(times[k].begin(), times[k].end());
        std::vector<double> ratios;
        for (std::size_t r = 0; r < times[k].size(); ++r)
            ratios.push_back(times[k][r] / times[0][r]);
        std::printf("  %-32s %8.3f s  %5.2fx   fastest %8.3f s  %5.2fx   runs %5.2fx (goal %.1fx)\n", cases[k].name,
                    Median(times[k]), Median(times[k]) / base, fastest, fastest / fastestBase, Median(ratios),
                    cases[k].goal);
    }
    return 0;
}

std::string FileBytesOf(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

struct MovieCase {
    bool deep = false;
    long frames = 300;
    std::string size = "1280x720";
    long nmax = 1000;
    int runs = 1;
    unsigned threads = 0;
};

double Seconds(const Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The movie and its frames as the stills --list names, each run as
// zorvix-render runs it (options parsed, stop signals, a pool of its own),
// taking turns at going first; the frames must be the same bytes.
int MovieFrames(const MovieCase& m)
{
    char folder[] = "/tmp/zorvix-movie-bench.XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::string moviePattern = std::string(folder) + "/m-%06d.png";
    const std::vector<std::string> words = {"--quiet",
                                            "--frames",
                                            std::to_string(m.frames),
                                            "--size",
                                            m.size,
                                            "--nmax",
                                            std::to_string(m.nmax),
                                            "--threads",
                                            std::to_string(m.threads),
                                            "--centre",
                                            m.deep ? "3e-31,1" : "-0.7746806106269039,-0.1374168856037867",
                                            "--half-width",
                                            m.deep ? "1e-30" : "1e-12"};
    std::vector<std::string> movie = words;
    movie.insert(movie.begin(), "movie");
    movie.push_back(moviePattern);
    const MovieCommand listed = ParseMovieCommand(std::vector<std::string>(movie.begin() + 1, movie.end()));
    if (listed.action != MovieCommand::Action::Draw)
        return 1;
    std::vector<double> movieTimes, stillTimes;
    bool same = true;
    const auto drawMovie = [&] {
        const Clock::time_point start = Clock::now();
        const bool drawn = RunRenderCommand(movie) == 0;
        movieTimes.push_back(Seconds(start));
        return drawn;
    };
    const auto drawStills = [&] {
        double stills = 0;
        for (std::size_t f = 0; f < listed.frameArguments.size(); ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "/s-%06zu.png", f);
            std::vector<std::string> still = listed.frameArguments[f];
            still.push_back(folder + std::string(name));
            const Clock::time_point start = Clock::now();
            if (RunRenderCommand(still) != 0)
                return false;
            stills += Seconds(start);
        }
        stillTimes.push_back(stills);
        return true;
    };
    // Odd runs draw the stills first, so that the order weighs on neither.
    for (int r = 0; r < m.runs; ++r) {
        if (!(r % 2 == 0 ? drawMovie() && drawStills() : drawStills() && drawMovie()))
            return 1;
        for (std::size_t f = 0; f < listed.frameArguments.size(); ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "/s-%06zu.png", f);
            const std::string movieFrame = listed.frameOptions[f].output, stillFrame = folder + std::string(name);
            same = same && FileBytesOf(movieFrame) == FileBytesOf(stillFrame);
            std::remove(movieFrame.c_str());
            std::remove(stillFrame.c_str());
        }
    }
    rmdir(folder);
    const double movieTime = Median(movieTimes), stillTime = Median(stillTimes);
    const double frames = static_cast<double>(m.frames);
    std::printf("%ld frames %s, Nmax %ld, from the default view to %s, %u workers beside the main thread, median of "
                "%d runs:\n",
                m.frames, m.size.c_str(), m.nmax, m.deep ? "1e-30" : "1e-12", m.threads, m.runs);
    std::printf("  one movie                  %8.2f s  %7.3f frames/s\n", movieTime, frames / movieTime);
    std::printf("  the frames as stills       %8.2f s  %7.3f frames/s\n", stillTime, frames / stillTime);
    std::printf("  a frame over its still     %8.3fx (goal at most 1.05x)\n", movieTime / stillTime);
    if (!same)
        std::puts("  FRAMES DIFFER from their stills");
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto value = [&](const char* name, long fallback) {
        const auto it = std::find(args.begin(), args.end(), name);
        return it != args.end() && it + 1 != args.end() ? std::stol(*(it + 1)) : fallback;
    };
    const auto has = [&](const char* name) { return std::find(args.begin(), args.end(), name) != args.end(); };
    if (has("--startup"))
        return Startup(static_cast<int>(value("--runs", 101)));
    if (has("--large")) {
        const auto it = std::find(args.begin(), args.end(), "--folder");
        return Large(has("--huge"), it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string("/tmp"));
    }
    if (has("--encoding"))
        return Encoding(static_cast<std::int32_t>(value("--size", 16384)), static_cast<int>(value("--compression", 6)));
    if (has("--colour"))
        return PrintColours(static_cast<std::int32_t>(value("--size", 1600)), static_cast<int>(value("--runs", 5)),
                            static_cast<unsigned>(value("--threads", static_cast<long>(WorkerPool::DefaultThreads()))));
    if (has("--movie")) {
        MovieCase m;
        m.deep = has("--deep");
        m.frames = value("--frames", m.deep ? 40 : 300);
        const auto size = std::find(args.begin(), args.end(), "--size");
        m.size = size != args.end() && size + 1 != args.end() ? *(size + 1) : m.deep ? "320x240" : "1280x720";
        m.nmax = value("--nmax", 1000);
        m.runs = static_cast<int>(value("--runs", 1));
        m.threads = static_cast<unsigned>(value("--threads", static_cast<long>(WorkerPool::DefaultThreads())));
        return MovieFrames(m);
    }
    std::fputs("usage: zorvix_render_bench --startup [--runs N] | --large [--huge] [--folder DIR] | "
               "--encoding [--size N] [--compression N] | --colour [--size N] [--runs N] [--threads N] | "
               "--movie [--deep] [--frames N] [--size WxH] [--nmax N] [--runs N] [--threads N]\n",
               stderr);
    return 2;
}
