// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certified escape count of one exact point by MPFR discs: every step of
// the exact map is carried as a disc that holds the true z, so a step is
// decided only when the whole disc lies on one side of |z|^2 = 4. Works for
// every formula: its cost is that of MPFR at the precision asked for.

#include <cstdint>

#include "deep/mp.h"

namespace zorvix {

// The exact inputs of one orbit: z0 and c as rationals.
struct ExactOrbitInputs {
    std::uint8_t kind = 2;
    MpRational z0re, z0im;
    MpRational cre, cim;
    std::int32_t nmax = 100;
};

struct CertifiedCount {
    std::int32_t count = 0;  // with decided, the true count; without it, the step that could not be decided
    bool decided = false;
    mpfr_prec_t precision = 0;  // the precision that decided it, or the last one tried
};

// The count at one precision: a count n < nmax when |z_k|^2 < 4 is proven for
// every k < n and |z_n|^2 >= 4 is proven; nmax when |z_k|^2 < 4 is proven for
// every k < nmax. Undecided when a disc meets the circle.
[[nodiscard]] CertifiedCount DiscCount(const ExactOrbitInputs& in, mpfr_prec_t precision);

// DiscCount at `precision`, then at twice it, and so on while it stays
// undecided and the precision is at most `maxPrecision`.
[[nodiscard]] CertifiedCount DiscCountEscalating(const ExactOrbitInputs& in, mpfr_prec_t precision,
                                                 mpfr_prec_t maxPrecision);

}  // namespace zorvix
