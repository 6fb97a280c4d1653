// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/gradient.h"

#include <algorithm>
#include <cmath>

namespace zorvix {
namespace {

std::int64_t Component(Colour c, int shift) noexcept
{
    return static_cast<std::int64_t>((c >> shift) & 0xFF);
}

}  // namespace

Colour ScaleColour(Colour c, double factor) noexcept
{
    const double f = std::clamp(factor, 0.0, 1.0);
    const auto scale = [&](int shift) { return std::llrint(static_cast<double>(Component(c, shift)) * f); };
    return ComposeColour(scale(0), scale(8), scale(16));
}

WideColour ScaleWide(const WideColour& c, double factor) noexcept
{
    const double f = std::clamp(factor, 0.0, 1.0);
    return ComposeWide(c[0] * f, c[1] * f, c[2] * f);
}

WideColour ComposeWide(double red, double green, double blue) noexcept
{
    const auto component = [](double v) -> std::uint16_t {
        if (!(v > 0))
            return 0;  // NaN too
        // The upper limit is tested before rounding, so no value too large for 16 bits reaches the
        // cast.
        return v >= 65535 ? 65535 : static_cast<std::uint16_t>(std::llrint(v));
    };
    return {component(red), component(green), component(blue)};
}

Gradient::Gradient(std::vector<Colour> colours) : m_colours(std::move(colours))
{
    // Must come before the sizes are taken: n = 0 would break the modulo below and the inverse.
    if (m_colours.empty())
        m_colours.push_back(colours::Black);
    const std::size_t n = m_colours.size();
    m_steps.reserve(n);
    // The modulo leads the last colour back to the first, which closes the cycle; a single colour
    // steps to itself, so its gradient is constant.
    for (std::size_t k = 0; k < n; ++k)
        m_steps.push_back(ColourStep::Between(m_colours[k], m_colours[(k + 1) % n]));
    m_count = static_cast<std::int64_t>(n);
    m_size = static_cast<double>(n);
    m_inverseSize = 1 / m_size;
}

double Gradient::Remainder(double position) const noexcept
{
    if (!std::isfinite(position))
        return 0;
    double p = std::fmod(position, m_size);  // exact
    // std::fmod keeps the sign of position: with 3 colours, -0.5 stays -0.5 and becomes 2.5,
    // halfway from the last colour to the first.
    if (p < 0)
        p += m_size;  // rounds up to size only for a tiny negative p
    // Without this, a p rounded up to the size would index one past the end of m_steps in Mixed.
    if (!(p < m_size))
        p = 0;
    return p;
}

}  // namespace zorvix
