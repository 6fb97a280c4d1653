// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/continuous_colour.h"

#include <algorithm>
#include <cmath>

namespace zorvix {

double DistanceShade(double distance, double pixel) noexcept
{
    // Written as a negation so that a NaN width also keeps full brightness, before the division.
    if (!(pixel > 0))
        return 1;
    return std::sqrt(std::clamp(distance / (2 * pixel), 0.0, 1.0));
}

}  // namespace zorvix
