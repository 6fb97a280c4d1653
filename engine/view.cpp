// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/view.h"

#include "engine/formulas.h"

namespace zorvix {

View StartView(std::uint8_t kind) noexcept
{
    View v;
    v.FractalKind = kind;
    v.Pxc = DefaultCentre(kind);
    v.Pyc = 0;
    v.dP = 1.5L;
    v.dPy = 1.5L;
    v.Xo = 0;
    v.Yo = 0;
    v.Nmax = 100;
    // Compared with |z|^2, so an orbit escapes once |z| reaches 2.
    v.EscapeLimit = 4.0L;
    return v;
}

KernelInputs KernelInputsOf(const View& v) noexcept
{
    // Filled by position: Xo and Yo share a type, so swapping those fields in KernelInputs would
    // still compile and exchange them.
    return {v.FractalKind, v.Xo, v.Yo, v.Nmax, v.EscapeLimit};
}

}  // namespace zorvix
