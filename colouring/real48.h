// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real held with 40 significant bits, as the random colour factors are stored.

#include "engine/types.h"

namespace zorvix {

class Real48 {
public:
    Real48() = default;
    // Rounds the significand to 40 bits by adding the first dropped bit:
    // halves round away from zero.
    explicit Real48(Extended value) noexcept;

    [[nodiscard]] Extended value() const noexcept { return m_value; }
    friend bool operator==(const Real48&, const Real48&) = default;

private:
    Extended m_value = 0;  // always exactly representable in 40 significant bits
};

}  // namespace zorvix
