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
// The steps start from z and c rounded to doubles in the kernels' pass, not
// from the grid's 80-bit columns and rows read again, and log |z| is taken
// two pixels at a time, in SSE2's two lanes.
#include <array>
#include <cmath>

#include "engine/count_grid.h"
#include "engine/fast_escape_loops.h"
#include "engine/orbit_steps.h"

namespace zorvix {

namespace {

// A claimed pixel after its kernel.
struct Counted {
    std::int32_t index;
    std::int32_t column;
    std::int32_t row;
    std::int32_t count;
};

}  // namespace

void CountGrid::ComputeWithMeasures(std::int32_t first, std::int32_t end) noexcept
{
    RequireFloatMode();
    const KernelInputs& in = m_layout.inputs;
    const OrbitDetail detail = m_kept.Detail();
    std::array<Counted, Chunk> counted;
    // The chunk's final z and its c, rounded to doubles: where the steps
    // past the escape start, and then, for z, where they end. Real and
    // imaginary parts apart, so that the compiler does not pack the two into
    // one register, which costs shuffles a step.
    struct {
        std::array<double, Chunk> re, im;
    } z, c;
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
            const Extended cre = Cre(column), cim = Cim(row);
            const fast_loops::Ended ended = fast_loops::KindEscape<K, true>(in, cre, cim, m_layout.cycles);
            c.re[n] = static_cast<double>(cre);
            c.im[n] = static_cast<double>(cim);
            z.re[n] = static_cast<double>(ended.re);
            z.im[n] = static_cast<double>(ended.im);
            counted[n++] = {i, column, row, ended.work.count};
        }
        const auto limit = static_cast<double>(Continuation{}.limit);
        const std::int32_t most = Continuation{}.steps;
        std::array<OrbitSummary, Chunk> details;
        // The pixels whose logarithms are pending, in order, taken two at a
        // time.
        static_assert(Chunk <= 256);
        std::array<std::uint8_t, Chunk> todo;
        std::size_t m = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const Counted& p = counted[k];
            if (p.count >= in.Nmax) {
                details[k] = {};
                continue;
            }
            if (detail == OrbitDetail::EndWithDerivative) {
                details[k] = SummaryOf(
                    orbit_steps::Follow<K, true>(in, Cre(p.column), Cim(p.row), p.count, Continuation{}), true);
                continue;
            }
            const std::int32_t steps = orbit_steps::StepsInDouble<K>(z.re[k], z.im[k], c.re[k], c.im[k], limit, most);
            // With no step taken, where |z|^2 is beyond a double, the
            // logarithm reads the kernel's 80-bit z: the orbit is run
            // again for it.
            if (steps == 0 && !std::isnormal(z.re[k] * z.re[k] + z.im[k] * z.im[k])) {
                static_cast<void>(FastEscapeDetail(in, Cre(p.column), Cim(p.row), m_layout.cycles, detail, details[k]));
                continue;
            }
            details[k] = {p.count + steps, 0, 0};
            todo[m++] = static_cast<std::uint8_t>(k);
        }
        std::size_t j = 0;
        for (; j + 1 < m; j += 2) {
            const std::size_t a = todo[j], b = todo[j + 1];
            const std::array<double, 2> logs = orbit_steps::LogModulusOfPair(z.re[a], z.im[a], z.re[b], z.im[b]);
            details[a].logModulus = logs[0];
            details[b].logModulus = logs[1];
        }
        if (j < m)
            details[todo[j]].logModulus = orbit_steps::LogModulus(z.re[todo[j]], z.im[todo[j]]);
        for (std::size_t k = 0; k < n; ++k)
            Publish(counted[k].index, counted[k].count, details[k]);
    });
    if (!known)
        ComputeEach(first, end);
}

}  // namespace zorvix
