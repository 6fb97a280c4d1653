// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/real48.h"

#include <cmath>

namespace zorvix {

Real48::Real48(Extended value) noexcept
{
    if (value == 0 || !std::isfinite(value)) {
        m_value = std::isfinite(value) ? value : 0;
        return;
    }
    int exponent = 0;
    const Extended fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    // fraction * 2^40 < 2^40 keeps 24 bits below the point, so adding one half is exact.
    const Extended kept = std::floor(std::ldexp(fraction, 40) + 0.5L);
    const Extended magnitude = std::ldexp(kept, exponent - 40);
    m_value = value < 0 ? -magnitude : magnitude;
}

}  // namespace zorvix
