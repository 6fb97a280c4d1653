// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formulas.h"

#include "engine/formula_kinds.h"

namespace zorvix {

Extended MapRe(std::uint8_t kind, Extended x, Extended y) noexcept
{
    // Stays 0 for kind 11, say: WithKind calls the lambda only on a matching row.
    Extended r = 0;
    WithKind(kind, [&]<std::uint8_t K>() { r = Formula<K>::Re(x, y); });
    return r;
}

Extended MapIm(std::uint8_t kind, Extended x, Extended y) noexcept
{
    Extended r = 0;
    WithKind(kind, [&]<std::uint8_t K>() { r = Formula<K>::Im(x, y); });
    return r;
}

Extended DefaultCentre(std::uint8_t kind) noexcept
{
    // FormulaOf indexes unchecked at kind - 2, so the range test comes first: kind 1 would wrap to
    // a huge index.
    return IsFractalKind(kind) ? FormulaOf(kind).defaultCentreRe : 0;
}

void SelectFractalKind(ExplorationState& s, std::uint8_t kind) noexcept
{
    // Worked out before s is touched; only the seven fields below are taken from it.
    const View start = StartView(kind);
    s.FractalKind = start.FractalKind;
    s.Pxc = start.Pxc;
    s.Pyc = start.Pyc;
    s.dP = start.dP;
    s.dPy = start.dPy;
    s.Xo = start.Xo;
    s.Yo = start.Yo;
}

}  // namespace zorvix
