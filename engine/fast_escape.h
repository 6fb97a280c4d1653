// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast escape-time kernel: the same counts as EscapeCount, bit for bit,
// from one inlined loop per formula, exact cycle detection and trapping proofs.
//
// Why it is exact: a step maps the 160 bits of (re, im) to the next 160 bits
// and nothing else, so an orbit that comes back to a value it had before runs
// round the same cycle for ever and never escapes; its count is Nmax. The
// kernel stops early only on such a repeat, compared exactly, never within a
// tolerance, or on a proof (trap_proof.h) that the orbit as evaluated stays
// in a region that cannot reach the escape test.

#include "engine/view.h"

namespace zorvix {

// On stops on exact repeats and on proofs, Repeats on exact repeats alone.
// Off iterates every step, as the reference does; it is there to measure the loop.
enum class CycleCheck : std::uint8_t { On, Repeats, Off };

// EscapeCount's result for the same inputs.
[[nodiscard]] std::int32_t FastEscapeCount(const KernelInputs& in, Extended cre, Extended cim,
                                           CycleCheck cycles = CycleCheck::On) noexcept;

struct KernelWork {
    std::int32_t count = 0;
    std::int32_t steps = 0;       // formula steps of the orbit itself
    std::int32_t proofSteps = 0;  // steps carried or evaluated by proof attempts
};

// FastEscapeCount with what it cost, for measuring.
[[nodiscard]] KernelWork FastEscapeWork(const KernelInputs& in, Extended cre, Extended cim,
                                        CycleCheck cycles = CycleCheck::On) noexcept;

// An orbit's count and, when it is below Nmax, the iterate z_count that
// failed the escape test, exactly as the kernel had it.
struct EscapeEnd {
    std::int32_t count = 0;
    Extended re = 0;
    Extended im = 0;
};

// FastEscapeCount's count, with where the orbit ended.
[[nodiscard]] EscapeEnd FastEscapeEnd(const KernelInputs& in, Extended cre, Extended cim,
                                      CycleCheck cycles = CycleCheck::On) noexcept;

}  // namespace zorvix
