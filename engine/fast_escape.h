#pragma once
// The fast escape-time kernel: the same counts as EscapeCount, bit for bit,
// from one inlined loop per formula and exact cycle detection.
//
// Why it is exact: a step maps the 160 bits of (re, im) to the next 160 bits
// and nothing else, so an orbit that comes back to a value it had before runs
// round the same cycle for ever and never escapes; its count is Nmax. The
// kernel only ever stops early on such a repeat, compared exactly, never
// within a tolerance.

#include "engine/exploration_state.h"

namespace zorvix {

// Everything a count depends on besides the point c.
struct KernelInputs {
    std::uint8_t kind = 2;
    Extended Xo = 0;
    Extended Yo = 0;
    std::int32_t Nmax = 0;
    Extended EscapeLimit = 4;
};

[[nodiscard]] KernelInputs KernelInputsOf(const ExplorationState& s) noexcept;

// Equal to the last bit, signs of zero included.
[[nodiscard]] bool SameBits(Extended a, Extended b) noexcept;
[[nodiscard]] bool SameInputs(const KernelInputs& a, const KernelInputs& b) noexcept;

enum class CycleCheck : std::uint8_t { On, Off };

// EscapeCount's result for the same inputs. Off iterates every step, as the
// reference does; it is there to measure the loop itself.
[[nodiscard]] std::int32_t FastEscapeCount(const KernelInputs& in, Extended cre, Extended cim,
                                           CycleCheck cycles = CycleCheck::On) noexcept;

}  // namespace zorvix
