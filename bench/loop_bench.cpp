// SPDX-License-Identifier: GPL-3.0-or-later
// ns per iteration of the fast kernel on orbits that escape, without cycle
// detection, beside a loop written out by hand for the same formula: the
// kernel's dispatch and structure must cost next to nothing.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/escape.h"
#include "engine/fast_escape.h"
#include "engine/formulas.h"

namespace {

using namespace zorvix;

// Returns how many steps the orbit of 0 takes before its squared modulus reaches 4, or nmax if it
// stays below. For c = 1 the orbit runs 0, 1, 2, and the test fails at 2 * 2 = 4, so the result is
// 2.
std::int32_t HandLoopZ2(Extended cre, Extended cim, std::int32_t nmax) noexcept
{
    Extended re = 0, im = 0;
    std::int32_t i = 0;
    for (; i < nmax; ++i) {
        // Written as a negated "greater than" so that a NaN, for which each comparison is false,
        // also ends the loop.
        if (!(4.0L > re * re + im * im))
            break;
        // The new real part waits in nre because the next line still needs the old re.
        const Extended nre = (re * re - im * im) + cre;
        im = 2.0L * re * im + cim;
        re = nre;
    }
    return i;
}

std::int32_t HandLoopZ5(Extended cre, Extended cim, std::int32_t nmax) noexcept
{
    Extended x = 0, y = 0;
    std::int32_t i = 0;
    for (; i < nmax; ++i) {
        if (!(4.0L > x * x + y * y))
            break;
        // Real part of (x + iy)^5 multiplied out, plus that of c; the line after it is the
        // imaginary part.
        const Extended nre = (x * x * x * x * x - 10.0L * x * x * x * y * y) + 5.0L * x * y * y * y * y + cre;
        y = (5.0L * x * x * x * x * y - 10.0L * x * x * y * y * y) + y * y * y * y * y + cim;
        x = nre;
    }
    return i;
}

// kind and hand must stand for the same formula, or the printed ratio compares different work.
struct LoopCase {
    const char* name;
    std::uint8_t kind;
    std::int32_t (*hand)(Extended, Extended, std::int32_t) noexcept;
};

// The points of the boundary view whose orbits escape within the limit.
std::vector<std::pair<Extended, Extended>> EscapingPoints(std::uint8_t kind, std::int32_t nmax)
{
    ExplorationState s;
    ResetToDefaults(s);
    // Replaces only the View part of s, and comes before the fields below so that it cannot
    // overwrite them.
    static_cast<View&>(s) = StartView(kind);
    s.Pxc = -0.743643887037L;
    s.Pyc = 0.131825904L;
    s.dP = s.dPy = 1e-5L;
    s.Nmax = nmax;
    ComputeMainWindow(s);
    std::vector<std::pair<Extended, Extended>> points;
    // Every second column and row: 201 * 151 = 30351 candidates.
    for (std::int32_t x = 0; x <= 400; x += 2)
        for (std::int32_t y = 300; y >= 0; y -= 2) {
            const PlanePoint c = PixelToPoint(static_cast<Coord16>(x), static_cast<Coord16>(y), MainViewMapping(s));
            if (EscapeCount(KernelInputsOf(s), c.re, c.im) < nmax)
                points.emplace_back(c.re, c.im);
        }
    return points;
}

// Each run gives its total time over its total count, and the median run is returned, the upper
// middle one if runs is even. runs must be at least 1; main clamps it.
template <typename Count>
double NsPerIteration(const std::vector<std::pair<Extended, Extended>>& points, int runs, Count count)
{
    std::vector<double> ns;
    for (int r = 0; r < runs; ++r) {
        long long iterations = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& [re, im] : points)
            iterations += count(re, im);
        const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        // The floor of 1 avoids dividing by zero when no iterations were counted.
        ns.push_back(elapsed / static_cast<double>(std::max(1LL, iterations)));
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2];
}

}  // namespace

// zorvix_bench.cpp repeats this declaration by hand, so the two must change together.
int RunLoopBench(int runs)
{
    constexpr std::int32_t nmax = 100000;
    const LoopCase cases[] = {{"z^2", 2, HandLoopZ2}, {"z^5", 5, HandLoopZ5}};
    std::printf("escaping points of the view at (-0.743643887037, 0.131825904), dP 1e-5, Nmax %d, one thread\n", nmax);
    std::printf("%-5s %8s %14s %16s %8s\n", "kind", "points", "kernel ns/it", "by hand ns/it", "ratio");
    for (const LoopCase& c : cases) {
        const auto points = EscapingPoints(c.kind, nmax);
        const KernelInputs in{c.kind, 0, 0, nmax, 4.0L};
        const double kernel = NsPerIteration(
            points, runs, [&](Extended re, Extended im) { return FastEscapeCount(in, re, im, CycleCheck::Off); });
        const double hand =
            NsPerIteration(points, runs, [&](Extended re, Extended im) { return c.hand(re, im, nmax); });
        // Above 1 the kernel is the slower: 3.00 ns against 2.50 prints 1.20x.
        std::printf("%-5s %8zu %14.2f %16.2f %7.2fx\n", c.name, points.size(), kernel, hand, kernel / hand);
    }
    return 0;
}
