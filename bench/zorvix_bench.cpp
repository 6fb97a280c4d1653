// Times the count grid of the main view (401 x 301 points) for fixed cases and
// prints a checksum of each grid. Every faster kernel must reproduce these
// checksums exactly.
//
//   zorvix_bench [--runs N] [--case NAME]...

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/escape.h"
#include "engine/formulas.h"

namespace {

using namespace zorvix;

struct BenchCase {
    const char* name;
    std::uint8_t kind;
    Extended pxc, pyc, dp;
    Extended xo, yo;
    std::int32_t nmax;
};

// z0 = 0.4 + 0.3i is the start value the picker gives at 20 and 15 pixels from its centre.
const BenchCase Cases[] = {
    {"default-100", 2, -0.75L, 0, 1.5L, 0, 0, 100},
    {"default-1000", 2, -0.75L, 0, 1.5L, 0, 0, 1000},
    {"default-100000", 2, -0.75L, 0, 1.5L, 0, 0, 100000},
    {"seahorse-1e-5-100000", 2, -0.743643887037L, 0.131825904L, 1e-5L, 0, 0, 100000},
    {"sin-default-10000", 10, -0.25L, 0, 1.5L, 0, 0, 10000},
    {"cubic-z0-10000", 3, 0, 0, 1.5L, 20 * 0.02L, 15 * 0.02L, 10000},
};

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
std::vector<std::int32_t> CountGrid(const ExplorationState& s)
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

bool Wanted(const char* name, const std::vector<std::string>& only)
{
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
}

}  // namespace

int main(int argc, char* argv[])
{
    int runs = 3;
    std::vector<std::string> only;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--runs" && a + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++a]));
        } else if (arg == "--case" && a + 1 < argc) {
            only.emplace_back(argv[++a]);
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--case NAME]...\n", argv[0]);
            return 2;
        }
    }
    std::printf("%-22s %7s %12s %14s %18s\n", "case", "Nmax", "median ms", "sum of counts", "checksum");
    for (const BenchCase& c : Cases) {
        if (!Wanted(c.name, only))
            continue;
        const ExplorationState s = StateFor(c);
        std::vector<double> times;
        std::vector<std::int32_t> grid;
        for (int r = 0; r < runs; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            grid = CountGrid(s);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(times.begin(), times.end());
        long long sum = 0;
        for (const std::int32_t v : grid)
            sum += v;
        std::printf("%-22s %7d %12.1f %14lld   %016llx\n", c.name, c.nmax, times[times.size() / 2], sum,
                    static_cast<unsigned long long>(Fnv1a(grid)));
        std::fflush(stdout);
    }
    return 0;
}
