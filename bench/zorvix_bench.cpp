// Times the count grid of the main view (401 x 301 points) for fixed cases,
// with the plain reference kernel on one thread and with the fast kernel on
// the worker pool, side by side in one run, and prints both checksums. Exits
// with status 1 if any fast grid differs from the plain one.
//
//   zorvix_bench [--runs N] [--plain-runs N] [--threads N] [--case NAME]... [--no-plain]
//   zorvix_bench --loop [--runs N]     ns per iteration of escaping orbits

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/count_grid.h"
#include "engine/formula_kinds.h"
#include "engine/formulas.h"

namespace {

using namespace zorvix;

struct BenchCase {
    std::string name;
    std::uint8_t kind;
    Extended pxc, pyc, dp;
    Extended xo, yo;
    std::int32_t nmax;
};

// Start values are those the picker gives: 0.4 + 0.3i is 20 and 15 steps of
// 0.02 from its centre, 0.2 + 0.1i is 10 and 5.
std::vector<BenchCase> Cases()
{
    std::vector<BenchCase> cases = {
        {"default-100", 2, -0.75L, 0, 1.5L, 0, 0, 100},
        {"default-1000", 2, -0.75L, 0, 1.5L, 0, 0, 1000},
        {"default-100000", 2, -0.75L, 0, 1.5L, 0, 0, 100000},
        {"seahorse-1e-5-100000", 2, -0.743643887037L, 0.131825904L, 1e-5L, 0, 0, 100000},
        {"sin-default-10000", 10, -0.25L, 0, 1.5L, 0, 0, 10000},
        {"cubic-z0-10000", 3, 0, 0, 1.5L, 20 * 0.02L, 15 * 0.02L, 10000},
    };
    for (std::uint8_t kind = FirstFractalKind; kind <= LastFractalKind; ++kind)
        cases.push_back({"kind" + std::to_string(kind) + "-z0-10000", kind, DefaultCentre(kind), 0, 1.5L,
                         10 * 0.02L, 5 * 0.02L, 10000});
    return cases;
}

ExplorationState StateFor(const BenchCase& c)
{
    ExplorationState s;
    ResetToDefaults(s);
    SelectFractalKind(s, c.kind);
    s.Pxc = c.pxc;
    s.Pyc = c.pyc;
    s.dP = c.dp;
    s.dPy = c.dp;
    s.Xo = c.xo;
    s.Yo = c.yo;
    s.Nmax = c.nmax;
    ComputeMainWindow(s);
    return s;
}

// Columns left to right, each from the bottom row up, as the main render runs.
std::vector<std::int32_t> PlainGrid(const ExplorationState& s)
{
    std::vector<std::int32_t> grid;
    grid.reserve(401 * 301);
    for (std::int32_t x = s.ViewX0; x <= s.ViewX1; ++x) {
        const Extended cre = PixelToPlane(static_cast<Coord16>(x), s.ViewX0, s.StepX, s.Xmin);
        for (std::int32_t y = s.ViewY0; y >= s.ViewY1; --y) {
            const Extended cim = PixelToPlane(static_cast<Coord16>(y), s.ViewY0, s.StepY, s.Ymin);
            grid.push_back(EscapeCount(s, cre, cim));
        }
    }
    return grid;
}

std::vector<std::int32_t> FastGrid(const ExplorationState& s, WorkerPool& pool)
{
    const auto grid = std::make_shared<CountGrid>(MainViewGrid(s));
    ComputeAll(grid, &pool);
    std::vector<std::int32_t> counts;
    counts.reserve(static_cast<std::size_t>(grid->Size()));
    for (std::int32_t i = 0; i < grid->Size(); ++i)
        counts.push_back(grid->Peek(i));
    return counts;
}

std::uint64_t Fnv1a(const std::vector<std::int32_t>& grid)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const std::int32_t v : grid) {
        for (int b = 0; b < 4; ++b) {
            h ^= (static_cast<std::uint32_t>(v) >> (8 * b)) & 0xFFu;
            h *= 0x100000001b3ULL;
        }
    }
    return h;
}

// Median milliseconds of `runs` calls; `last` keeps the last result.
double MedianMs(int runs, const std::function<std::vector<std::int32_t>()>& run, std::vector<std::int32_t>& last)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        last = run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Options {
    int runs = 3;
    int plainRuns = 1;
    unsigned threads = WorkerPool::DefaultThreads();
    bool plain = true;
    bool loop = false;
    std::vector<std::string> only;
};

bool Wanted(const std::string& name, const Options& o)
{
    return o.only.empty() || std::find(o.only.begin(), o.only.end(), name) != o.only.end();
}

int CompareKernels(const Options& o)
{
    WorkerPool pool(o.threads);
    std::printf("fast kernel on %u worker threads beside the calling thread; plain on one thread\n", pool.Size());
    std::printf("%-22s %7s %11s %9s %8s %18s %18s\n", "case", "Nmax", "plain ms", "fast ms", "ratio",
                "plain checksum", "fast checksum");
    bool allEqual = true;
    for (const BenchCase& c : Cases()) {
        if (!Wanted(c.name, o))
            continue;
        const ExplorationState s = StateFor(c);
        std::vector<std::int32_t> plain, fast;
        const double fastMs = MedianMs(o.runs, [&] { return FastGrid(s, pool); }, fast);
        const double plainMs = o.plain ? MedianMs(o.plainRuns, [&] { return PlainGrid(s); }, plain) : 0;
        const bool equal = !o.plain || plain == fast;
        allEqual = allEqual && equal;
        std::printf("%-22s %7d %11.1f %9.1f %7.1fx   %016llx   %016llx%s\n", c.name.c_str(), c.nmax, plainMs,
                    fastMs, o.plain ? plainMs / fastMs : 0.0, static_cast<unsigned long long>(Fnv1a(plain)),
                    static_cast<unsigned long long>(Fnv1a(fast)), equal ? "" : "   DIFFERENT");
        std::fflush(stdout);
    }
    return allEqual ? 0 : 1;
}

}  // namespace

int RunLoopBench(int runs);  // loop_bench.cpp

int main(int argc, char* argv[])
{
    Options o;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--runs" && hasValue) {
            o.runs = std::max(1, std::atoi(argv[++a]));
        } else if (arg == "--plain-runs" && hasValue) {
            o.plainRuns = std::max(1, std::atoi(argv[++a]));
        } else if (arg == "--threads" && hasValue) {
            o.threads = static_cast<unsigned>(std::max(0, std::atoi(argv[++a])));
        } else if (arg == "--case" && hasValue) {
            o.only.emplace_back(argv[++a]);
        } else if (arg == "--no-plain") {
            o.plain = false;
        } else if (arg == "--loop") {
            o.loop = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--plain-runs N] [--threads N] [--case NAME]... [--no-plain]\n"
                         "       %s --loop [--runs N]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    return o.loop ? RunLoopBench(o.runs) : CompareKernels(o);
}
