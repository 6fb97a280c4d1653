// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fast_escape.h"
#include "engine/fast_escape_loops.h"
#include "engine/orbit_end.h"
#include "engine/orbit_steps.h"

namespace zorvix {

EscapeEnd FastEscapeEnd(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    const fast_loops::Ended ended = fast_loops::FastEscape<true>(in, cre, cim, cycles);
    return {ended.work.count, ended.re, ended.im};
}

CountedOrbit FastEscapeDetail(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles,
                              OrbitDetail detail) noexcept
{
    RequireFloatMode();
    CountedOrbit counted{0, {}};
    const bool known = WithKind(in.kind, [&]<std::uint8_t K>() {
        const fast_loops::Ended ended = fast_loops::KindEscape<K, true>(in, cre, cim, cycles);
        counted.count = ended.work.count;
        if (detail == OrbitDetail::None || ended.work.count >= in.Nmax) {
            counted.end = {};
        } else if (detail == OrbitDetail::End) {
            const OrbitEnd end =
                orbit_steps::Continue<K, false>({ended.re, ended.im, ended.work.count, 0, 0}, cre, cim, Continuation{});
            counted.end = {end.steps, orbit_steps::LogModulus(end.re, end.im), 0.0};
        } else {
            const OrbitEnd end = orbit_steps::Follow<K, true>(in, cre, cim, ended.work.count, Continuation{});
            counted.end = {end.steps, orbit_steps::LogModulus(end.re, end.im),
                           orbit_steps::LogModulus(end.dre, end.dim)};
        }
    });
    if (!known) {
        const EscapeEnd end = FastEscapeEnd(in, cre, cim, cycles);
        return {end.count, DetailOf(in, cre, cim, end, detail)};
    }
    return counted;
}

}  // namespace zorvix
