// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast kernel's loops (fast_escape.h), for the translation units that
// instantiate them: fast_escape.cpp for the counts alone, fast_escape_end.cpp
// and count_grid_measures.cpp with the iterate that failed the escape test.
// Kept apart, the counting loops compile exactly as they did before the
// iterate was handed out; beside its instantiation they ran a twentieth
// slower. Internal to the engine.

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/escape.h"
#include "engine/fast_escape.h"
#include "engine/float_mode.h"
#include "engine/formula_kinds.h"
#include "engine/trap_proof.h"

namespace zorvix::fast_loops {

// One orbit as the kernels run it, with Brent's cycle finding on the orbit
// itself: z is compared with a saved iterate, which moves on to the current
// one after windows of 1, 2, 3, 4, 5, 6, 7, 8, 10, ... steps, each about an
// eighth longer than the one before. A cycle is found once a window starts
// inside it and is at least as long as it; windows growing by an eighth
// rather than doubling find most cycles sooner after the orbit enters them
// (about a fifth fewer steps in all on the default view).
// Values are compared with ==, which differs from a comparison of the bits
// only for zeros of opposite sign. Those cannot change a count: every
// operation of a formula gives equal values for equal inputs, so the orbits
// from +0 and -0 stay equal in value and pass every magnitude test alike.
// A NaN never compares equal, and an orbit holding one escapes at its next test.
struct Orbit {
    Extended re, im;
    Extended cre, cim, limit;
    Extended savedRe, savedIm;
    std::int32_t window = 1;
    std::int32_t sinceSave = 0;
};

enum class Fate : std::uint8_t { Going, Escaped, Repeated };

// The count test is the caller's; the magnitude test comes before the step.
template <std::uint8_t Kind, bool Cycles>
[[gnu::always_inline]] inline Fate Advance(Orbit& o) noexcept
{
    const Extended m = o.re * o.re + o.im * o.im;
    if (!(o.limit > m))
        return Fate::Escaped;
    const Extended nre = Formula<Kind>::Re(o.re, o.im) + o.cre;
    const Extended nim = Formula<Kind>::Im(o.re, o.im) + o.cim;
    o.re = nre;
    o.im = nim;
    if constexpr (Cycles) {
        if (o.re == o.savedRe && o.im == o.savedIm)
            return Fate::Repeated;
        if (++o.sinceSave == o.window) {
            o.savedRe = o.re;
            o.savedIm = o.im;
            o.window += o.window / 8 + 1;
            o.sinceSave = 0;
        }
    }
    return Fate::Going;
}

// Steps i ... stop - 1; i is left at the step that ended the run. The orbit
// is copied in and out, so that nothing the loop stores can alias it. Inlined
// into the loop of attempts: a call with the orbit's seven 80-bit values
// copied through memory cost about a twentieth of an escaping orbit's time
// where runs between watched windows are short.
// The saved iterate is compared with every other iterate only: an orbit in
// a cycle of any period p returns to it after 2p steps at the latest, so a
// repeat is found at most a window later, and a step costs about a fortieth
// less.
template <std::uint8_t Kind, bool Cycles>
[[gnu::always_inline]] inline Fate Run(Orbit& orbit, std::int32_t& step, std::int32_t stop) noexcept
{
    Orbit o = orbit;
    std::int32_t i = step;
    Fate f = Fate::Going;
    for (; i + 1 < stop; i += 2) {
        f = Advance<Kind, false>(o);
        if (f != Fate::Going)
            break;
        f = Advance<Kind, Cycles>(o);
        if (f != Fate::Going) {
            ++i;
            break;
        }
    }
    if (f == Fate::Going && i < stop) {
        f = Advance<Kind, Cycles>(o);
        if (f == Fate::Going)
            ++i;
    }
    orbit = o;
    step = i;
    return f;
}

// What an orbit came to, with the iterate that failed the escape test (the
// last one reached, for an orbit that did not escape).
struct Ended {
    KernelWork work;
    Extended re = 0;
    Extended im = 0;
};

// A kernel's result: the work alone, as the counts need it, or with the
// iterate.
template <bool WithEnd>
using Outcome = std::conditional_t<WithEnd, Ended, KernelWork>;

template <bool WithEnd>
[[nodiscard]] Outcome<WithEnd> Result(KernelWork work, Extended re, Extended im) noexcept
{
    if constexpr (WithEnd)
        return {work, re, im};
    else
        return work;
}

template <bool WithEnd>
[[nodiscard]] Outcome<WithEnd> Finish(Fate f, std::int32_t i, std::int32_t nmax, std::int32_t proofSteps,
                                      const Orbit& o) noexcept
{
    switch (f) {
    case Fate::Escaped: return Result<WithEnd>({i, i, proofSteps}, o.re, o.im);
    case Fate::Repeated: return Result<WithEnd>({nmax, i + 1, proofSteps}, o.re, o.im);
    case Fate::Going: break;
    }
    return Result<WithEnd>({nmax, i, proofSteps}, o.re, o.im);
}

// The first steps of every orbit, with nothing but the orbit in the x87
// registers: most orbits of a wide view escape within them, and an orbit
// that cycles is found a few steps later than it could be, with the same
// count. Leaves i at the step that escaped, or at stop.
inline constexpr std::int32_t kPlainStart = 16;

template <std::uint8_t Kind>
[[gnu::always_inline]] inline bool EscapesWithin(Extended& re, Extended& im, Extended cre, Extended cim, Extended limit,
                                                 std::int32_t& i, std::int32_t stop) noexcept
{
    Extended x = re, y = im;
    std::int32_t k = i;
    bool escaped = false;
    for (; k < stop; ++k) {
        if (!(limit > x * x + y * y)) {
            escaped = true;
            break;
        }
        const Extended nre = Formula<Kind>::Re(x, y) + cre;
        y = Formula<Kind>::Im(x, y) + cim;
        x = nre;
    }
    re = x;
    im = y;
    i = k;
    return escaped;
}

// The orbit from step i on, the iterate (re, im) its first saved one.
[[nodiscard]] inline Orbit OrbitFrom(Extended re, Extended im, Extended cre, Extended cim, Extended limit) noexcept
{
    return {re, im, cre, cim, limit, re, im};
}

template <std::uint8_t Kind, bool Cycles, bool WithEnd>
Outcome<WithEnd> Iterate(const KernelInputs& in, Extended cre, Extended cim) noexcept
{
    Extended re = in.Xo, im = in.Yo;
    std::int32_t i = 0;
    if (EscapesWithin<Kind>(re, im, cre, cim, in.EscapeLimit, i, std::min(in.Nmax, kPlainStart)))
        return Result<WithEnd>({i, i, 0}, re, im);
    Orbit o = OrbitFrom(re, im, cre, cim, in.EscapeLimit);
    const Fate f = Run<Kind, Cycles>(o, i, in.Nmax);
    return Finish<WithEnd>(f, i, in.Nmax, 0, o);
}

inline constexpr bool TriesProofs(std::uint8_t kind)
{
    return IsFractalKind(kind) && FormulaOf(kind).kernelTriesProofs && HasDiscTrap(kind);
}

// Steps that watch the orbit from its iterate (q.re, q.im) and note in q the
// step to the iterate closest to it, the product of |f'|^2 up to that step
// and the range of the real parts. The first two only choose whether and how
// to try a proof, so they are kept in double precision, off the x87 stack:
// with them on it, the stack spilled to memory at every step and a watched
// step cost half as much again as a plain one; now it costs a tenth more.
// The orbit itself is iterated as everywhere else. An iterate equal to
// (q.re, q.im) is an exact repeat; Brent's saved iterate is left as it was,
// and the run after the watch compares with it again.
template <std::uint8_t Kind, bool Real>
Fate Probe(Orbit& orbit, std::int32_t& step, std::int32_t stop, TrapQuery& q, double& closest) noexcept
{
    Extended re = orbit.re, im = orbit.im;
    const Extended cre = orbit.cre, cim = orbit.cim, limit = orbit.limit;
    const Extended qre = q.re, qim = q.im;
    const double qx = static_cast<double>(qre), qy = static_cast<double>(qim);
    double product = 1, contraction = 0;
    closest = HUGE_VAL;
    Extended low = qre, high = qre;
    std::int32_t period = 0;
    std::int32_t j = 0;
    Fate f = Fate::Going;
    for (const std::int32_t length = stop - step; j < length; ++j) {
        if (!(limit > re * re + im * im)) {
            f = Fate::Escaped;
            break;
        }
        product *= SquaredDerivative<Kind>(static_cast<double>(re), static_cast<double>(im));
        const Extended nre = Formula<Kind>::Re(re, im) + cre;
        im = Formula<Kind>::Im(re, im) + cim;
        re = nre;
        const double dx = static_cast<double>(re) - qx, dy = static_cast<double>(im) - qy;
        const double d = dx * dx + dy * dy;
        if (d < closest) {
            if (re == qre && im == qim) {
                f = Fate::Repeated;
                break;
            }
            closest = d;
            contraction = product;
            period = j + 1;
        }
        if constexpr (Real) {
            low = std::min(low, re);
            high = std::max(high, re);
        }
    }
    orbit.re = re;
    orbit.im = im;
    step += j;
    q.period = period;
    q.squaredContraction = contraction;
    q.lowRe = low;
    q.highRe = high;
    return f;
}

// When proofs are tried after the first one: from kFirstProof steps on, when
// most escaping orbits have escaped and most cycles near the centre of a
// component have repeated or been proven. An attempt first watches the orbit
// for `window` steps to find its period; windows double up to kLongestWindow
// (periods in the seahorse valley run past a thousand) but stay below a
// quarter of the gap between attempts, so that orbits that escape late spend
// little of their length watched.
// After a failed attempt that could say how much closer the orbit must come,
// the next waits for that; otherwise gaps grow, so that an orbit pays for a
// number of attempts that grows only with the logarithm of its length.
struct ProofSchedule {
    static constexpr std::int32_t kFirstProof = 64;
    static constexpr std::int32_t kShortestWindow = 16;
    static constexpr std::int32_t kLongestWindow = 2048;
    // Below this limit proofs save less than their windows and carried
    // steps cost.
    static constexpr std::int32_t kWorthTrying = 288;
    std::int32_t next = kFirstProof;
    std::int32_t gap = kFirstProof;
    std::int32_t window = kShortestWindow;

    // `wait`: the steps the failed attempt expects the orbit to need, or 0.
    void After(std::int32_t i, std::int32_t nmax, std::int32_t wait) noexcept
    {
        next = i + std::min(wait > 0 ? std::max(wait, window) : gap, nmax - i);
        gap = std::min(wait > 0 ? gap + gap / 2 : 2 * gap, 1 << 24);
        window = std::clamp(gap / 4, kShortestWindow, std::min(2 * window, kLongestWindow));
    }
};

template <std::uint8_t Kind, bool WithEnd>
Outcome<WithEnd> IterateWithProofs(const KernelInputs& in, Extended cre, Extended cim) noexcept
{
    const std::int32_t nmax = in.Nmax;
    Extended re = in.Xo, im = in.Yo;
    std::int32_t i = 0;
    if (EscapesWithin<Kind>(re, im, cre, cim, in.EscapeLimit, i, std::min(nmax, kPlainStart)))
        return Result<WithEnd>({i, i, 0}, re, im);
    Orbit o = OrbitFrom(re, im, cre, cim, in.EscapeLimit);
    // The imaginary part of every iterate stays zero: each term of Im holds a factor y.
    const bool real = cim == 0 && in.Yo == 0;
    std::int32_t proofSteps = 0;
    ProofSchedule schedule;
    for (bool first = true;; first = false) {
        Fate f = Fate::Going;
        if (!first) {
            f = Run<Kind, true>(o, i, std::min(nmax, schedule.next));
            if (f != Fate::Going || i == nmax)
                return Finish<WithEnd>(f, i, nmax, proofSteps, o);
            if (nmax - i < 8 * schedule.window) {
                f = Run<Kind, true>(o, i, nmax);
                return Finish<WithEnd>(f, i, nmax, proofSteps, o);
            }
        }
        // The first watch, right after the plain start, is two steps long:
        // deep inside a component of period 1 or 2 the orbit is near its
        // cycle by then, and one try with the period that returns closer
        // proves most such points at once. It is tried only where the
        // return is within a quarter, so that lingering orbits near the
        // boundary pay for two watched steps alone.
        constexpr std::int32_t kFirstWindow = 2;
        constexpr double kFarthestFirstReturn = 1.0 / 16;  // squared
        TrapQuery q{Kind, o.re, o.im, 0, real, o.re, o.re};
        double closest = 0;
        const std::int32_t stop = i + std::min(first ? kFirstWindow : schedule.window, nmax - i);
        f = real ? Probe<Kind, true>(o, i, stop, q, closest) : Probe<Kind, false>(o, i, stop, q, closest);
        if (f != Fate::Going || i == nmax)
            return Finish<WithEnd>(f, i, nmax, proofSteps, o);
        // No disc can contract where |f'|^2 does not over the period, and
        // only real orbits have intervals: then there is nothing to try.
        const bool mayContract = q.squaredContraction < 1 && (!first || closest < kFarthestFirstReturn);
        if (!mayContract && !(real && HasIntervalTrap(Kind))) {
            if (!first)
                schedule.After(i, nmax, 0);
            continue;
        }
        // The latest iterate is the closest yet to the cycle the orbit nears.
        q.re = o.re;
        q.im = o.im;
        const TrapResult proof = ProveNeverEscapes(q, cre, cim, in.EscapeLimit);
        proofSteps += proof.work;
        if (proof.proven)
            return Result<WithEnd>({nmax, i, proofSteps}, o.re, o.im);
        if (!first)
            schedule.After(i, nmax, proof.wait);
    }
}

// The kernel for one kind, as the cycle check chooses.
template <std::uint8_t K, bool WithEnd>
[[gnu::always_inline]] inline Outcome<WithEnd> KindEscape(const KernelInputs& in, Extended cre, Extended cim,
                                                          CycleCheck cycles) noexcept
{
    if (cycles == CycleCheck::Off)
        return Iterate<K, false, WithEnd>(in, cre, cim);
    if constexpr (TriesProofs(K)) {
        if (cycles == CycleCheck::On && in.Nmax >= ProofSchedule::kWorthTrying)
            return IterateWithProofs<K, WithEnd>(in, cre, cim);
    }
    return Iterate<K, true, WithEnd>(in, cre, cim);
}

template <bool WithEnd>
Outcome<WithEnd> FastEscape(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    RequireFloatMode();
    Outcome<WithEnd> outcome{};
    const bool known =
        WithKind(in.kind, [&]<std::uint8_t K>() { outcome = KindEscape<K, WithEnd>(in, cre, cim, cycles); });
    if (known)
        return outcome;
    // No other kind occurs; the reference still gives its answer for one.
    const std::int32_t count = EscapeCount(in, cre, cim);
    return Result<WithEnd>({count, count, 0}, 0, 0);
}

}  // namespace zorvix::fast_loops
