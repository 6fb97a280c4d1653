// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cyclic gradient through a list of colours: position k is colour k modulo
// their number, and a position between two is mixed linearly from them, so
// that the colour of a continuously varying position varies continuously.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "colouring/wide_colour.h"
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

    // The same mix at 16 bits a component, rounded once.
    [[nodiscard]] WideColour AtWide(double u) const noexcept
    {
        return ComposeWide((from[0] + step[0] * u) * 257, (from[1] + step[1] * u) * 257, (from[2] + step[2] * u) * 257);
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
[[nodiscard]] WideColour ScaleWide(const WideColour& c, double factor) noexcept;

class Gradient {
public:
    // At least one colour; none gives a black gradient.
    explicit Gradient(std::vector<Colour> colours);

    // Any finite position; one that is not finite gives the first colour.
    // Inline: a continuous count takes one a pixel.
    [[nodiscard]] Colour At(double position) const noexcept { return Mixed<false>(position); }
    // The same colour at 16 bits a component, from the mix before it is rounded.
    [[nodiscard]] WideColour AtWide(double position) const noexcept { return Mixed<true>(position); }
    [[nodiscard]] const std::vector<Colour>& Colours() const noexcept { return m_colours; }

private:
    template <bool Wide>
    [[nodiscard]] std::conditional_t<Wide, WideColour, Colour> Mixed(double position) const noexcept
    {
        // The remainder of position by the number of colours, found by a
        // multiplication where that is safe: for 0 <= position < 2^52 its
        // floor w is exact, and w - q n, with q the quotient by n rounded
        // down, is the colour k that std::fmod's remainder p has in front,
        // and position - w is p - k. A quotient rounded across a whole number
        // leaves k outside [0, n), and goes the slow way. Integers here keep
        // the chain from position to the colour short.
        if (position >= 0 && position < 0x1p52) [[likely]] {
            const auto whole = static_cast<std::int64_t>(position);  // its floor: position is not negative
            const std::int64_t k = whole - static_cast<std::int64_t>(position * m_inverseSize) * m_count;
            if (k >= 0 && k < m_count) [[likely]]
                return MixedAt<Wide>(m_steps[static_cast<std::size_t>(k)], position - static_cast<double>(whole));
        }
        // Colour k mixed with colour k + 1 at p - k, for k = floor(p).
        const double p = Remainder(position);
        const auto whole = static_cast<std::size_t>(p);
        return MixedAt<Wide>(m_steps[whole], p - static_cast<double>(whole));
    }
    template <bool Wide>
    [[nodiscard]] static std::conditional_t<Wide, WideColour, Colour> MixedAt(const ColourStep& step, double u) noexcept
    {
        if constexpr (Wide)
            return step.AtWide(u);
        else
            return step.At(u);
    }
    // position mod the number of colours, in [0, number), by std::fmod; 0,
    // where the first colour is, for a position that is not finite.
    [[nodiscard]] double Remainder(double position) const noexcept;

    std::vector<Colour> m_colours;
    std::vector<ColourStep> m_steps;  // colour k to colour k + 1, cyclically
    std::int64_t m_count;             // of the colours
    double m_size;                    // the same, as a double
    double m_inverseSize;
};

}  // namespace zorvix
