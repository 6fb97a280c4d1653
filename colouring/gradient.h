// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cyclic gradient through a list of colours: position k is colour k modulo
// their number, and a position between two is mixed linearly from them, so
// that the colour of a continuously varying position varies continuously.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/types.h"

namespace zorvix {

// a at t = 0, b at t = 1; each component rounded to nearest (ties to even).
// Inline: the continuous colourings mix once a pixel.
[[nodiscard]] inline Colour MixColours(Colour a, Colour b, double t) noexcept
{
    const double u = std::clamp(t, 0.0, 1.0);
    const auto mix = [&](int shift) {
        const auto x = static_cast<double>((a >> shift) & 0xFF);
        const auto y = static_cast<double>((b >> shift) & 0xFF);
        return std::llrint(x + (y - x) * u);
    };
    return ComposeColour(mix(0), mix(8), mix(16));
}

// Each component times `factor` (0 ... 1), rounded to nearest.
[[nodiscard]] Colour ScaleColour(Colour c, double factor) noexcept;

class Gradient {
public:
    // At least one colour; none gives a black gradient.
    explicit Gradient(std::vector<Colour> colours);

    // Any finite position; one that is not finite gives the first colour.
    [[nodiscard]] Colour At(double position) const noexcept;
    [[nodiscard]] const std::vector<Colour>& Colours() const noexcept { return m_colours; }

private:
    std::vector<Colour> m_colours;
};

}  // namespace zorvix
