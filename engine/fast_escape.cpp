#include "engine/fast_escape.h"

#include <cstring>

#include "engine/escape.h"
#include "engine/formula_kinds.h"

namespace zorvix {
namespace {

// Brent's cycle finding on the orbit itself: z is compared with a saved
// iterate, which moves on to the current one after windows of 1, 2, 3, 4, 5,
// 6, 7, 8, 10, ... steps, each about an eighth longer than the one before. A
// cycle is found once a window starts inside it and is at least as long as
// it; windows growing by an eighth rather than doubling find most cycles
// sooner after the orbit enters them (about a fifth fewer steps in all on the
// default view).
// Values are compared with ==, which differs from a comparison of the bits
// only for zeros of opposite sign. Those cannot change a count: every
// operation of a formula gives equal values for equal inputs, so the orbits
// from +0 and -0 stay equal in value and pass every magnitude test alike.
// A NaN never compares equal, and an orbit holding one escapes at its next test.
template <std::uint8_t Kind, bool Cycles>
std::int32_t Iterate(const KernelInputs& in, Extended cre, Extended cim) noexcept
{
    const Extended limit = in.EscapeLimit;
    const std::int32_t nmax = in.Nmax;
    Extended re = in.Xo;
    Extended im = in.Yo;
    Extended savedRe = re;
    Extended savedIm = im;
    std::int32_t window = 1;
    std::int32_t sinceSave = 0;
    for (std::int32_t i = 0; i < nmax; ++i) {
        const Extended m = re * re + im * im;
        if (!(limit > m))
            return i;
        const Extended nre = Formula<Kind>::Re(re, im) + cre;
        const Extended nim = Formula<Kind>::Im(re, im) + cim;
        re = nre;
        im = nim;
        if constexpr (Cycles) {
            if (re == savedRe && im == savedIm)
                return nmax;
            if (++sinceSave == window) {
                savedRe = re;
                savedIm = im;
                window += window / 8 + 1;
                sinceSave = 0;
            }
        }
    }
    return nmax;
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

std::int32_t FastEscapeCount(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    std::int32_t count = 0;
    const bool known = WithKind(in.kind, [&]<std::uint8_t K>() {
        count = cycles == CycleCheck::On ? Iterate<K, true>(in, cre, cim) : Iterate<K, false>(in, cre, cim);
    });
    if (known)
        return count;
    // No other kind occurs; the reference still gives its answer for one.
    ExplorationState s;
    s.FractalKind = in.kind;
    s.Xo = in.Xo;
    s.Yo = in.Yo;
    s.Nmax = in.Nmax;
    s.EscapeLimit = in.EscapeLimit;
    return EscapeCount(s, cre, cim);
}

}  // namespace zorvix
