// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pixel's orbit followed as z = Z + d from a reference orbit Z, with d in
// 80-bit numbers and a rigorous bound r on |d - true d|. The bound takes in
// every operation's rounding, the reference's own error and the rounding of
// the pixel's offset dc, so a step is decided only when the disc of radius
// r (plus the reference's error) around Z + d lies on one side of |z| = 2.
// When |z - Z_0| < |d| the pixel starts the reference again from its
// beginning with d := z - Z_0 (rebasing), which keeps d small. Where a skip
// table allows, the pixel takes many steps at once (skip_table.h).

#include <cstdint>

#include "deep/reference_orbit.h"
#include "deep/skip_table.h"

namespace zorvix {

struct PerturbedCount {
    std::int32_t count = 0;  // decided: the true count; otherwise the step that could not be decided
    bool decided = false;
    std::int32_t rebases = 0;
    std::int32_t skipped = 0;  // steps taken in blocks of the skip table
};

// The count of the point reference + dc, where dc is within dcError of the
// point's true offset from the reference point. The reference's kind must
// be polynomial. With a skip table made from the same reference, the pixel
// takes its blocks wherever it may: same counts, fewer steps.
[[nodiscard]] PerturbedCount PerturbedEscapeCount(const ReferenceOrbit& reference, Complex80 dc, long double dcError,
                                                  std::int32_t nmax, const SkipTable* skips = nullptr);

// a - b rounded to long double, and an upper bound of the rounding.
[[nodiscard]] long double RoundedDifference(mpq_srcptr a, mpq_srcptr b, long double& error);

// The exact offset (cre - reference point, cim - ...) rounded to long
// double, and an upper bound of the rounding.
[[nodiscard]] Complex80 OffsetFromReference(const ReferenceOrbit& reference, mpq_srcptr cre, mpq_srcptr cim,
                                            long double& error);

}  // namespace zorvix
