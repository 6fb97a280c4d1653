// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/band_counts.h"

#include <algorithm>

namespace zorvix {

// Threads share the band through two counters: m_next hands out runs of pixel indexes, and
// m_settled adds up the runs whose thread is done with them. The pool's workers come in through
// Work(); the caller comes in through Finish(), which runs the same loop and then sleeps until
// m_settled reaches m_size.
BandCounts::BandCounts(const PictureView& view, std::int32_t firstRow, std::int32_t rows,
                       const StopFlag* stop)
    : m_view(view), m_firstRow(firstRow), m_rows(rows), m_size(std::int64_t{view.width} * rows), m_stop(stop),
      m_counts(static_cast<std::size_t>(m_size))
{
}

bool BandCounts::Stopped() const noexcept
{
    return Dropped() || StopAsked(m_stop);
}

void BandCounts::Count(std::int64_t first, std::int64_t end) noexcept
{
    const std::int64_t width = m_view.width;
    for (std::int64_t i = first; i < end && !Stopped(); ++i) {
        // With a width of 100 and a first row of 40, index 250 is row 42, column 50.
        const auto y = static_cast<std::int32_t>(m_firstRow + i / width);
        const auto x = static_cast<std::int32_t>(i % width);
        m_counts[static_cast<std::size_t>(i)] = FastEscapeCount(m_view.inputs, m_view.Cre(x), m_view.Cim(y));
    }
}

void BandCounts::Work() noexcept
{
    while (!Stopped()) {
        const std::int64_t first = m_next.fetch_add(Chunk, std::memory_order_relaxed);
        if (first >= m_size)
            return;
        // Cutting the last chunk short keeps m_settled exact: of 100 pixels, the claim at 96 adds
        // 4, not 32.
        const std::int64_t end = std::min(m_size, first + Chunk);
        Count(first, end);
        // Release: whoever sees the band settled sees these counts.
        if (m_settled.fetch_add(end - first, std::memory_order_acq_rel) + (end - first) == m_size)
            m_settled.notify_all();
    }
}

bool BandCounts::Finish() noexcept
{
    Work();
    // Every chunk is claimed now, or the stop is set. A claimed chunk always
    // settles, so this wait ends.
    for (std::int64_t settled = m_settled.load(std::memory_order_acquire); settled != m_size;
         settled = m_settled.load(std::memory_order_acquire)) {
        if (Stopped())
            return false;
        m_settled.wait(settled, std::memory_order_acquire);
    }
    // A stop settles chunks whose pixels were given up, so a settled band may still be incomplete.
    return !Stopped();
}

}  // namespace zorvix
