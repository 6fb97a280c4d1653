// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a picture's escaping pixels spread over their counts, so that a
// palette can be spread evenly over the pixels rather than over the counts
// (histogram colouring). It needs every count of the picture first.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace zorvix {

class CountHistogram {
public:
    // Takes the counts from 0 to nmax - 1; the others (in the set, or
    // undecided) are no escaping pixels.
    void Add(std::span<const std::int32_t> counts, std::int32_t nmax);

    // Tabulates the shares; call once every count is in.
    void Finish();

    // After Finish: the share of escaping pixels with a count
    // below nu, and for a nu between whole counts k and k + 1 that much of
    // the share at k more. From 0 to 1; 0 when no pixel escaped.
    [[nodiscard]] double ShareBelow(double nu) const noexcept;

private:
    std::map<std::int32_t, std::int64_t> m_pixels;  // by count
    // The counts in order, the share of pixels below each and at each.
    std::vector<std::int32_t> m_counts;
    std::vector<double> m_below;
    std::vector<double> m_at;
};

}  // namespace zorvix
