// SPDX-License-Identifier: GPL-3.0-or-later
// The chunks of a count grid that keeps measures. Beside fast_escape_end.cpp,
// the kernel's loops are instantiated here with the iterate that failed the
// escape test (the linker keeps one copy of each), and inlined into the loop
// over a chunk's pixels with the formula's kind chosen once.
//
// A pixel's steps past the escape and its two logarithms are one chain of
// dependent operations a few hundred cycles long. Run straight after each
// pixel's kernel, each such chain held the next pixel's kernel back. Run
// after all of a chunk's kernels, in one pass for each of its three parts,
// every loop's iterations are independent pixels, and their chains overlap.
#include <array>
#include <cmath>

#include "engine/count_grid.h"
#include "engine/fast_escape_loops.h"
#include "engine/orbit_steps.h"

namespace zorvix {

namespace {

// A claimed pixel after its kernel: the kernel's final z rounded to
// doubles, which is where the steps past the escape start, and then where
// they end.
struct Counted {
    std::int32_t index;
    std::int32_t column;
    std::int32_t row;
    std::int32_t count;
    double re;
    double im;
};

}  // namespace

void CountGrid::ComputeWithMeasures(std::int32_t first, std::int32_t end) noexcept
{
    RequireFloatMode();
    const KernelInputs& in = m_layout.inputs;
    const OrbitDetail detail = m_kept.Detail();
    std::array<Counted, Chunk> counted;
    const bool known = WithKind(in.kind, [&]<std::uint8_t K>() {
        std::size_t n = 0;
        // Index i is pixel (column, row), stepped along rather than divided out.
        std::int32_t column = first / m_layout.rows, row = first % m_layout.rows - 1;
        for (std::int32_t i = first; i < end && n < counted.size() && !Stopped(); ++i) {
            if (++row == m_layout.rows) {
                row = 0;
                ++column;
            }
            if (!Claim(i))
                continue;
            const fast_loops::Ended ended = fast_loops::KindEscape<K, true>(in, Cre(column), Cim(row), m_layout.cycles);
            counted[n++] = {
                i, column, row, ended.work.count, static_cast<double>(ended.re), static_cast<double>(ended.im)};
        }
        // The steps past the escape, then log |z|, then the measures, each
        // pass over the whole chunk.
        std::array<OrbitSummary, Chunk> details;
        std::array<bool, Chunk> pending;
        for (std::size_t k = 0; k < n; ++k) {
            Counted& p = counted[k];
            details[k] = {};
            pending[k] = false;
            if (p.count >= in.Nmax)
                continue;
            if (detail == OrbitDetail::EndWithDerivative) {
                details[k] = SummaryOf(
                    orbit_steps::Follow<K, true>(in, Cre(p.column), Cim(p.row), p.count, Continuation{}), true);
                continue;
            }
            const OrbitEnd e =
                orbit_steps::Continue<K, false>({p.re, p.im, p.count, 0, 0}, Cre(p.column), Cim(p.row), Continuation{});
            // With no step taken, where |z|^2 is beyond a double, the
            // logarithm reads the kernel's 80-bit z: the orbit is run
            // again for it.
            if (e.steps == p.count && !std::isnormal(p.re * p.re + p.im * p.im)) {
                static_cast<void>(FastEscapeDetail(in, Cre(p.column), Cim(p.row), m_layout.cycles, detail, details[k]));
                continue;
            }
            details[k].steps = e.steps;
            p.re = static_cast<double>(e.re);
            p.im = static_cast<double>(e.im);
            pending[k] = true;
        }
        for (std::size_t k = 0; k < n; ++k)
            if (pending[k])
                details[k].logModulus = orbit_steps::LogModulus(counted[k].re, counted[k].im);
        for (std::size_t k = 0; k < n; ++k)
            Publish(counted[k].index, counted[k].count, details[k]);
    });
    if (!known)
        ComputeEach(first, end);
}

}  // namespace zorvix
