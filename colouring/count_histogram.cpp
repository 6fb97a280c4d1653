// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/count_histogram.h"

#include <algorithm>
#include <cmath>

namespace zorvix {

void CountHistogram::Add(std::span<const std::int32_t> counts, std::int32_t nmax)
{
    for (const std::int32_t count : counts)
        if (count >= 0 && count < nmax)
            ++m_pixels[count];
}

void CountHistogram::Finish()
{
    // With no escaping pixel the total stays 0, but the loop that divides by it then has nothing
    // to visit. The tables are rebuilt from m_pixels.
    std::int64_t total = 0;
    for (const auto& [count, pixels] : m_pixels)
        total += pixels;
    m_counts.clear();
    m_below.clear();
    m_at.clear();
    std::int64_t below = 0;
    for (const auto& [count, pixels] : m_pixels) {
        m_counts.push_back(count);
        m_below.push_back(static_cast<double>(below) / static_cast<double>(total));
        m_at.push_back(static_cast<double>(pixels) / static_cast<double>(total));
        below += pixels;
    }
}

double CountHistogram::ShareBelow(double nu) const noexcept
{
    if (m_counts.empty() || !std::isfinite(nu))
        return 0;
    // Clamping before the cast keeps a huge nu within the integer's range; past the last count it
    // finds no entry and gives 1.
    const double whole = std::floor(std::clamp(nu, -1.0, static_cast<double>(m_counts.back()) + 1));
    const auto k = static_cast<std::int32_t>(whole);
    const auto at = std::lower_bound(m_counts.begin(), m_counts.end(), k);
    if (at == m_counts.end())
        return 1;
    const auto i = static_cast<std::size_t>(at - m_counts.begin());
    const double share = *at == k ? m_at[i] : 0;
    // With 1 pixel at count 2 and 3 at count 5, nu = 5.5 gives 0.25 + 0.5 * 0.75 = 0.625; nu = 3.7
    // falls in a gap and gives 0.25.
    return std::min(1.0, m_below[i] + (std::clamp(nu, -1.0, whole + 1) - whole) * share);
}

}  // namespace zorvix
