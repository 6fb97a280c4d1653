// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/escape.h"

#include "engine/float_mode.h"
#include "engine/formulas.h"

namespace zorvix {

Extended PixelToPlane(Coord16 pos, Coord16 origin, Extended step, Extended min) noexcept
{
    // Widening before subtracting keeps the sign: row 0 with origin 300 gives -300, which a
    // negative step turns into a positive offset from min.
    const std::int32_t d = std::int32_t{pos} - std::int32_t{origin};
    return static_cast<Extended>(d) * step + min;
}

PlanePoint PixelToPoint(Coord16 column, Coord16 row, const PixelMapping& m) noexcept
{
    return {PixelToPlane(column, m.X0, m.SX, m.Xmin), PixelToPlane(row, m.Y0, m.SY, m.Ymin)};
}

PixelMapping MainViewMapping(const ExplorationState& s) noexcept
{
    return {s.ViewX0, s.ViewY0, s.StepX, s.StepY, s.Xmin, s.Ymin};
}

std::int32_t EscapeCount(const KernelInputs& in, Extended cre, Extended cim) noexcept
{
    RequireFloatMode();
    Extended re = in.Xo;
    Extended im = in.Yo;
    std::int32_t i = 0;
    while (i < in.Nmax) {
        const Extended m = re * re + im * im;
        // Negated rather than written as m >= limit, so that a NaN magnitude ends the loop too; m
        // equal to the limit also escapes.
        if (!(in.EscapeLimit > m))
            break;
        // Both new parts are formed from the old pair before either is stored; storing re first
        // would feed the new real part into MapIm.
        const Extended nre = MapRe(in.kind, re, im) + cre;
        const Extended nim = MapIm(in.kind, re, im) + cim;
        re = nre;
        im = nim;
        ++i;
    }
    return i;
}

}  // namespace zorvix
