// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formulas.h"

#include "engine/formula_kinds.h"

namespace zorvix {

Extended MapRe(std::uint8_t kind, Extended x, Extended y) noexcept
{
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
    return IsFractalKind(kind) ? FormulaOf(kind).defaultCentreRe : 0;
}

void SelectFractalKind(ExplorationState& s, std::uint8_t kind) noexcept
{
    s.FractalKind = kind;
    s.Pxc = DefaultCentre(kind);
    s.Pyc = 0;
    s.dP = 1.5L;
    s.dPy = 1.5L;
    s.Xo = 0;
    s.Yo = 0;
}

}  // namespace zorvix
