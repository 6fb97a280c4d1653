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

Gradient::Gradient(std::vector<Colour> colours) : m_colours(std::move(colours))
{
    if (m_colours.empty())
        m_colours.push_back(colours::Black);
}

Colour Gradient::At(double position) const noexcept
{
    const auto size = static_cast<double>(m_colours.size());
    if (!std::isfinite(position))
        return m_colours.front();
    double p = std::fmod(position, size);  // exact
    if (p < 0)
        p += size;  // rounds up to size only for a tiny negative p
    if (!(p < size))
        p = 0;
    const double whole = std::floor(p);
    const auto i = static_cast<std::size_t>(whole);
    return MixColours(m_colours[i], m_colours[(i + 1) % m_colours.size()], p - whole);
}

}  // namespace zorvix
