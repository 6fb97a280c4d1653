// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fast_escape.h"
#include "engine/fast_escape_loops.h"
#include "engine/orbit_end.h"
#include "engine/orbit_steps.h"

namespace zorvix {

EscapeEnd FastEscapeEnd(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    // The iterate is an escaping one only when count is below Nmax; for a kind WithKind does not
    // know, it comes back as zero.
    const fast_loops::Ended ended = fast_loops::FastEscape<true>(in, cre, cim, cycles);
    return {ended.work.count, ended.re, ended.im};
}

std::int32_t FastEscapeDetail(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles, OrbitDetail detail,
                              OrbitSummary& end) noexcept
{
    // Needed here because the lambda calls KindEscape directly, past the check FastEscape makes.
    RequireFloatMode();
    std::int32_t count = 0;
    const bool known = WithKind(in.kind, [&]<std::uint8_t K>() {
        const fast_loops::Ended ended = fast_loops::KindEscape<K, true>(in, cre, cim, cycles);
        count = ended.work.count;
        // An orbit that reached Nmax has no escaping iterate to continue from, so its summary is
        // all zeros.
        if (detail == OrbitDetail::None || count >= in.Nmax) {
            end = {};
        } else if (detail == OrbitDetail::End) {
            // Picks up at the kernel's own iterate and count, so the steps before the escape are
            // not run again; the derivative is not carried.
            const OrbitEnd e =
                orbit_steps::Continue<K, false>({ended.re, ended.im, count, 0, 0}, cre, cim, Continuation{});
            end.steps = e.steps;
            end.logModulus = orbit_steps::LogModulus(e.re, e.im);
            end.logDerivative = 0;
        } else {
            // The kernel keeps no derivative, so Follow gets the inputs and the count instead of
            // the iterate.
            const OrbitEnd e = orbit_steps::Follow<K, true>(in, cre, cim, count, Continuation{});
            end.steps = e.steps;
            end.logModulus = orbit_steps::LogModulus(e.re, e.im);
            end.logDerivative = orbit_steps::LogModulus(e.dre, e.dim);
        }
    });
    // The lambda did not run, so count is still 0 and end unwritten; both are worked out here
    // instead.
    if (!known) {
        const EscapeEnd escape = FastEscapeEnd(in, cre, cim, cycles);
        end = DetailOf(in, cre, cim, escape, detail);
        return escape.count;
    }
    return count;
}

}  // namespace zorvix
