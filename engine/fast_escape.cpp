// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fast_escape.h"

#include "engine/fast_escape_loops.h"

namespace zorvix {

KernelWork FastEscapeWork(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    // With false, Outcome is plain KernelWork, so the loops hand back no iterate. FastEscape
    // checks the float mode itself.
    return fast_loops::FastEscape<false>(in, cre, cim, cycles);
}

std::int32_t FastEscapeCount(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    return FastEscapeWork(in, cre, cim, cycles).count;
}

}  // namespace zorvix
