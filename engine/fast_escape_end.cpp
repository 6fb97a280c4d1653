// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fast_escape.h"
#include "engine/fast_escape_loops.h"

namespace zorvix {

EscapeEnd FastEscapeEnd(const KernelInputs& in, Extended cre, Extended cim, CycleCheck cycles) noexcept
{
    const fast_loops::Ended ended = fast_loops::FastEscape<true>(in, cre, cim, cycles);
    return {ended.work.count, ended.re, ended.im};
}

}  // namespace zorvix
