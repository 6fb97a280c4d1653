// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/picture_view.h"

#include <algorithm>

namespace zorvix {

// Sets up the mapping from pixel positions to points of the plane that Cre and Cim apply, sizes
// the bands, and tests whether neighbouring pixels still get distinct coordinates.
PictureView PictureViewOf(const View& s, std::int32_t width, std::int32_t height) noexcept
{
    PictureView v;
    v.inputs = KernelInputsOf(s);
    v.width = width;
    v.height = height;
    // As StepFor and ComputeWindowMinimum compute them for the window.
    v.stepX = (s.dP * 2) / static_cast<Extended>(width - 0);
    v.stepY = (s.dPy * 2) / static_cast<Extended>(0 - height);
    v.xmin = s.Pxc - s.dP;
    v.ymin = s.Pyc - s.dPy;
    return v;
}

std::int32_t BandRows(std::int32_t width, std::int32_t height, std::int32_t bandPixels) noexcept
{
    // With bandPixels 65536, width 400 gives 163 rows if the height allows; at width 1000000 the
    // quotient 0 is raised to 1.
    return std::clamp(bandPixels / std::max(1, width), 1, std::max(1, height));
}

bool EveryPixelItsOwnPoint(const PictureView& view) noexcept
{
    // The negated comparison makes a NaN coordinate fail as well.
    for (std::int32_t x = 1; x < view.width; ++x)
        if (!(view.Cre(x) > view.Cre(x - 1)))
            return false;
    for (std::int32_t y = 1; y < view.height; ++y)
        if (!(view.Cim(y) < view.Cim(y - 1)))
            return false;
    return true;
}

}  // namespace zorvix
