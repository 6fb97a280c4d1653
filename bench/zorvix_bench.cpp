// SPDX-License-Identifier: GPL-3.0-or-later
// Times the count grid of the main view (401 x 301 points, or every stride-th
// column and row of it, or its real-axis row) for fixed cases, with the plain
// reference kernel on one thread and with the fast kernel on the worker pool,
// once stopping on exact repeats alone and once with proofs too, side by side
// in one run. Prints the steps each fast variant takes (all points, and the
// points in the set) and the checksums. Exits with status 1 if any fast grid
// differs from the plain one.
//
//   zorvix_bench [--runs N] [--plain-runs N] [--threads N] [--case NAME]... [--no-plain]
//   zorvix_bench --loop [--runs N]     ns per iteration of escaping orbits

#include <algorithm>
#include <chrono>
#include <cmath>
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

enum class Rows : std::uint8_t { All, RealAxis };

struct BenchCase {
    std::string name;
    std::uint8_t kind;
    Extended pxc, pyc, dp;
    Extended xo, yo;
    std::int32_t nmax;
    std::int32_t stride = 1;
    Rows rows = Rows::All;
};

// The point where the main component of z^n + c meets the positive real
// axis: the fixed point n^(-1/(n-1)) has multiplier 1 there.
Extended PowerCusp(std::uint8_t n)
{
    const Extended z = std::pow(static_cast<Extended>(n), -1.0L / (n - 1));
    return z - std::pow(z, static_cast<Extended>(n));
}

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
        cases.push_back({"kind" + std::to_string(kind) + "-z0-10000", kind, DefaultCentre(kind), 0, 1.5L, 10 * 0.02L,
                         5 * 0.02L, 10000});
    // Views inside a component, every fourth column and row: for each power
    // the part of the main component next to its cusp on the real axis, whose
    // orbits converge the more slowly the nearer they are to the cusp; for
    // the other kinds a view well inside one.
    for (std::uint8_t n = 2; n <= 6; ++n)
        cases.push_back({"bulb-z" + std::to_string(n) + "-cusp-100000", n, 0.925L * PowerCusp(n), 0,
                         0.075L * PowerCusp(n), 0, 0, 100000, 4});
    const struct {
        const char* name;
        std::uint8_t kind;
        Extended re, im, dp;
    } bulbs[] = {{"bulb-z2-period2-100000", 2, -1.0L, 0, 0.2L}, {"bulb-z2-rabbit-100000", 2, -0.1225L, 0.7449L, 0.05L},
                 {"bulb-kind7-100000", 7, 0.1L, 0.05L, 0.1L},   {"bulb-kind8-100000", 8, 0.15L, 0.05L, 0.1L},
                 {"bulb-kind9-100000", 9, 0.1L, 0.1L, 0.1L},    {"bulb-kind10-100000", 10, -0.3L, 0.1L, 0.1L}};
    for (const auto& b : bulbs)
        cases.push_back({b.name, b.kind, b.re, b.im, b.dp, 0, 0, 100000, 4});
    // Where the period-2 and period-3 bulbs touch the cardioid: orbits inside
    // converge slowly, orbits outside linger.
    cases.push_back({"tangency2-1e-3-100000", 2, -0.75L, 0, 1e-3L, 0, 0, 100000, 4});
    cases.push_back({"tangency3-1e-3-100000", 2, -0.125L, 0.649519052838329L, 1e-3L, 0, 0, 100000, 4});
    for (std::uint8_t kind = FirstFractalKind; kind <= LastFractalKind; ++kind)
        cases.push_back({"axis-kind" + std::to_string(kind) + "-100000", kind, DefaultCentre(kind), 0, 1.5L, 0, 0,
                         100000, 1, Rows::RealAxis});
    return cases;
}

ExplorationState StateFor(const BenchCase& c)
{
    ExplorationState s;
    ResetToDefaults(s);
    static_cast<View&>(s) = StartView(c.kind);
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

GridLayout LayoutFor(const BenchCase& c, CycleCheck cycles)
{
    GridLayout layout = MainViewGrid(StateFor(c));
    layout.cycles = cycles;
    layout.columns = (layout.columns + c.stride - 1) / c.stride;
    layout.rows = (layout.rows + c.stride - 1) / c.stride;
    layout.mapping.SX *= c.stride;
    layout.mapping.SY *= c.stride;
    if (c.rows == Rows::RealAxis) {
        layout.rows = 1;
        layout.mapping.SY = 0;
        layout.mapping.Ymin = 0;
    }
    return layout;
}

// In the grid's index order: columns left to right, each from the bottom row up.
std::vector<std::int32_t> PlainGrid(const GridLayout& layout)
{
    const CountGrid grid(layout);
    std::vector<std::int32_t> counts;
    counts.reserve(static_cast<std::size_t>(grid.Size()));
    for (std::int32_t c = 0; c < layout.columns; ++c)
        for (std::int32_t r = 0; r < layout.rows; ++r)
            counts.push_back(EscapeCount(layout.inputs, grid.Cre(c), grid.Cim(r)));
    return counts;
}

std::vector<std::int32_t> FastGrid(const GridLayout& layout, WorkerPool& pool)
{
    const auto grid = std::make_shared<CountGrid>(layout);
    ComputeAll(grid, &pool);
    std::vector<std::int32_t> counts;
    counts.reserve(static_cast<std::size_t>(grid->Size()));
    for (std::int32_t i = 0; i < grid->Size(); ++i)
        counts.push_back(grid->Peek(i));
    return counts;
}

struct Tally {
    std::int64_t steps = 0;
    std::int64_t inSetSteps = 0;
    std::int64_t proofSteps = 0;
    std::int64_t inSet = 0;
};

// The kernel's work point by point, on this thread.
Tally TallyOf(const GridLayout& layout)
{
    const CountGrid grid(layout);
    Tally t;
    for (std::int32_t c = 0; c < layout.columns; ++c)
        for (std::int32_t r = 0; r < layout.rows; ++r) {
            const KernelWork w = FastEscapeWork(layout.inputs, grid.Cre(c), grid.Cim(r), layout.cycles);
            t.steps += w.steps;
            t.proofSteps += w.proofSteps;
            if (w.count == layout.inputs.Nmax) {
                t.inSetSteps += w.steps;
                ++t.inSet;
            }
        }
    return t;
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
double MedianMs(int runs, std::vector<std::int32_t>& last, const std::function<std::vector<std::int32_t>()>& run)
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

void PrintHeader(unsigned threads)
{
    std::printf("fast kernel on %u worker threads beside the calling thread; plain on one thread\n"
                "steps: the orbits' own steps, points in the set; +proof: steps carried or evaluated by proofs\n",
                threads);
    std::printf("%-24s %6s %6s %9s %8s %8s %11s %11s %8s %6s %13s %13s %6s  %s\n", "case", "Nmax", "points", "plain ms",
                "rep ms", "proof ms", "set steps", "set steps", "+proof", "ratio", "all steps", "all steps", "ratio",
                "checksums plain / repeats / proofs");
    std::printf("%-24s %6s %6s %9s %8s %8s %11s %11s %8s %6s %13s %13s %6s\n", "", "", "in set", "", "", "", "repeats",
                "proofs", "", "", "repeats", "proofs+work", "");
}

// Ratio of `before` to `after`, 0 when there is nothing to compare.
double Ratio(std::int64_t before, std::int64_t after)
{
    return after > 0 ? static_cast<double>(before) / static_cast<double>(after) : 0.0;
}

bool RunCase(const BenchCase& c, const Options& o, WorkerPool& pool)
{
    const GridLayout proofs = LayoutFor(c, CycleCheck::On);
    const GridLayout repeats = LayoutFor(c, CycleCheck::Repeats);
    std::vector<std::int32_t> plain, fastRepeats, fastProofs;
    const double proofMs = MedianMs(o.runs, fastProofs, [&] { return FastGrid(proofs, pool); });
    const double repeatMs = MedianMs(o.runs, fastRepeats, [&] { return FastGrid(repeats, pool); });
    const double plainMs = o.plain ? MedianMs(o.plainRuns, plain, [&] { return PlainGrid(proofs); }) : 0;
    const bool equal = fastRepeats == fastProofs && (!o.plain || plain == fastProofs);
    const Tally before = TallyOf(repeats);
    const Tally after = TallyOf(proofs);
    const std::int64_t afterAll = after.steps + after.proofSteps;
    std::printf("%-24s %6d %6lld %9.1f %8.1f %8.1f %11lld %11lld %8lld %5.1fx %13lld %13lld %5.1fx  %016llx / "
                "%016llx / %016llx%s\n",
                c.name.c_str(), c.nmax, static_cast<long long>(after.inSet), plainMs, repeatMs, proofMs,
                static_cast<long long>(before.inSetSteps), static_cast<long long>(after.inSetSteps),
                static_cast<long long>(after.proofSteps), Ratio(before.inSetSteps, after.inSetSteps + after.proofSteps),
                static_cast<long long>(before.steps), static_cast<long long>(afterAll), Ratio(before.steps, afterAll),
                static_cast<unsigned long long>(Fnv1a(plain)), static_cast<unsigned long long>(Fnv1a(fastRepeats)),
                static_cast<unsigned long long>(Fnv1a(fastProofs)), equal ? "" : "   DIFFERENT");
    std::fflush(stdout);
    return equal;
}

int CompareKernels(const Options& o)
{
    WorkerPool pool(o.threads);
    PrintHeader(pool.Size());
    bool allEqual = true;
    for (const BenchCase& c : Cases())
        if (Wanted(c.name, o))
            allEqual = RunCase(c, o, pool) && allEqual;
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
