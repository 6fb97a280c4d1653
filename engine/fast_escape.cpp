#include "engine/fast_escape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/escape.h"
#include "engine/formula_kinds.h"
#include "engine/trap_proof.h"

namespace zorvix {
namespace {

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

[[nodiscard]] Orbit StartOrbit(const KernelInputs& in, Extended cre, Extended cim) noexcept
{
    return {in.Xo, in.Yo, cre, cim, in.EscapeLimit, in.Xo, in.Yo};
}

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

// Steps i ... stop - 1; i is left at the step that ended the run.
template <std::uint8_t Kind, bool Cycles>
Fate Run(Orbit& o, std::int32_t& i, std::int32_t stop) noexcept
{
    for (; i < stop; ++i) {
        const Fate f = Advance<Kind, Cycles>(o);
        if (f != Fate::Going)
            return f;
    }
    return Fate::Going;
}

[[nodiscard]] KernelWork Finish(Fate f, std::int32_t i, std::int32_t nmax, std::int32_t proofSteps) noexcept
{
    switch (f) {
    case Fate::Escaped: return {i, i, proofSteps};
    case Fate::Repeated: return {nmax, i + 1, proofSteps};
    case Fate::Going: break;
    }
    return {nmax, i, proofSteps};
}

template <std::uint8_t Kind, bool Cycles>
KernelWork Iterate(const KernelInputs& in, Extended cre, Extended cim) noexcept
{
    Orbit o = StartOrbit(in, cre, cim);
    std::int32_t i = 0;
    const Fate f = Run<Kind, Cycles>(o, i, in.Nmax);
    return Finish(f, i, in.Nmax, 0);
}

// Run that also notes, for the iterate it starts from (q.re, q.im), the step
// distance to the later iterate closest to it and the range of the real parts.
template <std::uint8_t Kind>
Fate Probe(Orbit& o, std::int32_t& i, std::int32_t stop, TrapQuery& q) noexcept
{
    const std::int32_t first = i;
    Extended closest = HUGE_VALL;
    for (; i < stop; ++i) {
        const Fate f = Advance<Kind, true>(o);
        if (f != Fate::Going)
            return f;
        const Extended dre = o.re - q.re;
        const Extended dim = o.im - q.im;
        const Extended d = dre * dre + dim * dim;
        if (d < closest) {
            closest = d;
            q.period = i + 1 - first;
        }
        q.lowRe = std::min(q.lowRe, o.re);
        q.highRe = std::max(q.highRe, o.re);
    }
    return Fate::Going;
}

// When proofs are tried: first after kFirstProof steps, when most escaping
// orbits have escaped and most cycles near the centre of a component have
// repeated; then after gaps that double, so that an orbit that escapes late
// pays for a number of attempts that grows only with the logarithm of its
// length. Each attempt first watches the orbit for `window` steps to find the
// period; windows double too, up to kLongestWindow.
struct ProofSchedule {
    static constexpr std::int32_t kFirstProof = 64;
    static constexpr std::int32_t kLongestWindow = 2048;
    std::int32_t next = kFirstProof;
    std::int32_t gap = kFirstProof;
    std::int32_t window = 32;

    void After(std::int32_t i, std::int32_t nmax) noexcept
    {
        next = i + std::min(gap, nmax - i);
        gap = std::min(2 * gap, 1 << 24);
        window = std::min(2 * window, kLongestWindow);
    }
};

template <std::uint8_t Kind>
KernelWork IterateWithProofs(const KernelInputs& in, Extended cre, Extended cim) noexcept
{
    Orbit o = StartOrbit(in, cre, cim);
    const std::int32_t nmax = in.Nmax;
    // The imaginary part of every iterate stays zero: each term of Im holds a factor y.
    const bool real = cim == 0 && in.Yo == 0;
    std::int32_t i = 0;
    std::int32_t proofSteps = 0;
    ProofSchedule schedule;
    for (;;) {
        Fate f = Run<Kind, true>(o, i, std::min(nmax, schedule.next));
        if (f != Fate::Going || i == nmax)
            return Finish(f, i, nmax, proofSteps);
        TrapQuery q{Kind, o.re, o.im, 0, real, o.re, o.re};
        f = Probe<Kind>(o, i, i + std::min(schedule.window, nmax - i), q);
        if (f != Fate::Going || i == nmax)
            return Finish(f, i, nmax, proofSteps);
        const TrapResult proof = ProveNeverEscapes(q, cre, cim, in.EscapeLimit);
        proofSteps += proof.work;
        if (proof.proven)
            return {nmax, i, proofSteps};
        schedule.After(i, nmax);
    }
}

}  // namespace

KernelInputs KernelInputsOf(const ExplorationState& s) noexcept
{
    return {s.FractalKind, s.Xo, s.Yo, s.Nmax, s.EscapeLimit};
}

bool SameBits(Extended a, Extended b) noexcept
{
    // Sign, exponent and the 64-bit significand; the rest of the object is padding.
    constexpr std::size_t bytes = 10;
    static_assert(sizeof(Extended) >= bytes);
    return std::memcmp(&a, &b, bytes) == 0;
}

bool SameInputs(const KernelInputs& a, const KernelInputs& b) noexcept
{
    return a.kind == b.kind && a.Nmax == b.Nmax && SameBits(a.Xo, b.Xo) && SameBits(a.Yo, b.Yo)
           && SameBits(a.EscapeLimit, b.EscapeLimit);
}

KernelWork FastEscapeWork(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    KernelWork work;
    const bool known = WithKind(in.kind, [&]<std::uint8_t K>() {
        if (cycles == CycleCheck::Off)
            work = Iterate<K, false>(in, cre, cim);
        else if (cycles == CycleCheck::Repeats || !HasDiscTrap(K))
            work = Iterate<K, true>(in, cre, cim);
        else if constexpr (HasDiscTrap(K))
            work = IterateWithProofs<K>(in, cre, cim);
    });
    if (known)
        return work;
    // No other kind occurs; the reference still gives its answer for one.
    ExplorationState s;
    s.FractalKind = in.kind;
    s.Xo = in.Xo;
    s.Yo = in.Yo;
    s.Nmax = in.Nmax;
    s.EscapeLimit = in.EscapeLimit;
    const std::int32_t count = EscapeCount(s, cre, cim);
    return {count, count, 0};
}

std::int32_t FastEscapeCount(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    return FastEscapeWork(in, cre, cim, cycles).count;
}

}  // namespace zorvix
