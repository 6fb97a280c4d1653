// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where an escaping orbit ends, for colourings that read more than the count.
//
// The iterate that failed the escape test is found again by the kernel's own
// steps (Formula<Kind>, the same operations in the same order), so it is the
// very value the count was made from, bit for bit, whichever kernel counted.
// The count itself is never recomputed or changed here.

#include "engine/fast_escape.h"
#include "engine/view.h"

namespace zorvix {

struct OrbitEnd {
    Extended re = 0;
    Extended im = 0;
    std::int32_t steps = 0;  // the index n of z_n = re + i im
    // dz_n/dc, when asked for; 0 otherwise.
    Extended dre = 0;
    Extended dim = 0;
};

// How far past the escape test an orbit is followed for its colour: until
// |z|^2 is not below `limit`, at most `steps` more steps, and never onto a
// value that is not finite. These steps are taken in double precision, from
// the kernel's own final z (a colour needs no more); the count's z_count is
// kept as it was where no step is taken.
struct Continuation {
    // |z| = 32: the continuous count's error is then below a few thousandths
    // of a count, and z^2 gets there within three steps of the escape test.
    Extended limit = 1024;
    std::int32_t steps = 8;
};

// z_count of the orbit of c, then continued as `more` says. `count` is the
// orbit's escape count (below Nmax); the derivative is carried only when
// `derivative` is set.
[[nodiscard]] OrbitEnd ContinuedOrbitEnd(const KernelInputs& in, Extended cre, Extended cim, std::int32_t count,
                                         Continuation more, bool derivative) noexcept;

// `start` (an orbit's end as the kernel left it, with no derivative)
// continued as `more` says.
[[nodiscard]] OrbitEnd ContinuedFrom(const KernelInputs& in, Extended cre, Extended cim, const OrbitEnd& start,
                                     Continuation more) noexcept;

// What colourings read of an orbit's end, small enough to keep for every
// pixel of a band: its index and the natural logarithms of |z| and |dz/dc|
// there (0 for a derivative not carried). Double precision is plenty for a
// colour; an 80-bit value is read only where |z|^2 leaves the double range.
// No default member values: a grid's slots are left unset until the thread
// that counts them writes them. OrbitSummary{} is all zeros.
struct OrbitSummary {
    std::int32_t steps;
    double logModulus;
    double logDerivative;
};

[[nodiscard]] OrbitSummary SummaryOf(const OrbitEnd& end, bool derivative) noexcept;

// What a count grid keeps besides the counts: nothing, where each escaping
// orbit ended (continued), or that with dz/dc, for which the orbit is
// iterated again with its derivative.
enum class OrbitDetail : std::uint8_t { None, End, EndWithDerivative };

// The detail `detail` for a count of the orbit of c: zeros for a count of Nmax.
[[nodiscard]] OrbitSummary DetailOf(const KernelInputs& in, Extended cre, Extended cim, const EscapeEnd& escape,
                                    OrbitDetail detail) noexcept;

// A count of the fast kernel (FastEscapeCount's), with the detail `detail`
// of its orbit written to `end`, as DetailOf gives it for FastEscapeEnd's
// end, from one call: the orbit is continued straight after the kernel, with
// its kind known.
[[nodiscard]] std::int32_t FastEscapeDetail(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles,
                                            OrbitDetail detail, OrbitSummary& end) noexcept;

// Whether the formula of `kind` is a function of z with a derivative, so that
// dz/dc can be carried (not for the |z|^3 kinds).
[[nodiscard]] bool HasComplexDerivative(std::uint8_t kind) noexcept;

}  // namespace zorvix
