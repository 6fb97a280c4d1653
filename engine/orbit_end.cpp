// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/orbit_end.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/float_mode.h"
#include "engine/formula_kinds.h"
#include "engine/orbit_steps.h"

namespace zorvix {

using orbit_steps::Continue;
using orbit_steps::Follow;
using orbit_steps::LogModulus;

OrbitEnd ContinuedOrbitEnd(const KernelInputs& in, Extended cre, Extended cim, std::int32_t count, Continuation more,
                           bool derivative) noexcept
{
    RequireFloatMode();
    OrbitEnd end{in.Xo, in.Yo, 0, 0, 0};
    static_cast<void>(WithKind(in.kind, [&]<std::uint8_t K>() {
        // The flag is turned into a template argument here, so the loops in Follow do not test it
        // at each step. Follow replays count steps from the start value in Extended, then hands
        // over to Continue.
        end = derivative ? Follow<K, true>(in, cre, cim, count, more) : Follow<K, false>(in, cre, cim, count, more);
    }));
    return end;
}

OrbitEnd ContinuedFrom(const KernelInputs& in, Extended cre, Extended cim, const OrbitEnd& start,
                       Continuation more) noexcept
{
    RequireFloatMode();
    OrbitEnd end = start;
    static_cast<void>(WithKind(in.kind, [&]<std::uint8_t K>() { end = Continue<K, false>(start, cre, cim, more); }));
    return end;
}

OrbitSummary SummaryOf(const OrbitEnd& end, bool derivative) noexcept
{
    // A carried derivative of exactly 0 gives minus infinity, which stays distinct from the 0.0
    // stored when none was carried.
    return {end.steps, LogModulus(end.re, end.im), derivative ? LogModulus(end.dre, end.dim) : 0.0};
}

OrbitSummary DetailOf(const KernelInputs& in, Extended cre, Extended cim, const EscapeEnd& escape,
                      OrbitDetail detail) noexcept
{
    // With all zeros, ContinuousCounter::Of finds no positive logModulus and falls back to the
    // count.
    if (detail == OrbitDetail::None || escape.count >= in.Nmax)
        return {};
    // dz/dc builds up from the first step, so the orbit must be replayed from its start; the End
    // case below resumes at the escape point instead.
    if (detail == OrbitDetail::EndWithDerivative)
        return SummaryOf(ContinuedOrbitEnd(in, cre, cim, escape.count, Continuation{}, true), true);
    return SummaryOf(ContinuedFrom(in, cre, cim, OrbitEnd{escape.re, escape.im, escape.count, 0, 0}, Continuation{}),
                     false);
}

bool HasComplexDerivative(std::uint8_t kind) noexcept
{
    // The kind is checked first, so FormulaOf is consulted for fractal kinds only.
    return IsFractalKind(kind) && FormulaOf(kind).mapClass != MapClass::NotHolomorphic;
}

}  // namespace zorvix
