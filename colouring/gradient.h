// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cyclic gradient through a list of colours: position k is colour k modulo
// their number, and a position between two is mixed linearly from them, so
// that the colour of a continuously varying position varies continuously.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/types.h"

namespace zorvix {

// Two colours taken apart for mixing: a's components and the steps to b's.
// Taken apart once, they mix at any number of points for a few operations
// each; the continuous colourings keep one for each count.
struct ColourStep {
    std::array<double, 3> from;
    std::array<double, 3> step;

    [[nodiscard]] static ColourStep Between(Colour a, Colour b) noexcept
    {
        ColourStep s{};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto x = static_cast<double>((a >> (8 * k)) & 0xFF);
            s.from[k] = x;
            s.step[k] = static_cast<double>((b >> (8 * k)) & 0xFF) - x;  // exact
        }
        return s;
    }

    // a at u = 0, b at u = 1, for u in [0, 1]; each component rounded to
    // nearest (ties to even).
    [[nodiscard]] Colour At(double u) const noexcept
    {
        return ComposeColour(std::llrint(from[0] + step[0] * u), std::llrint(from[1] + step[1] * u),
                             std::llrint(from[2] + step[2] * u));
    }
};

// a at t = 0, b at t = 1, t clamped to [0, 1]. Inline: the continuous
// colourings mix once a pixel.
[[nodiscard]] inline Colour MixColours(Colour a, Colour b, double t) noexcept
{
    return ColourStep::Between(a, b).At(std::clamp(t, 0.0, 1.0));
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
