// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/deep_counts.h"

namespace zorvix {

// Lets pool workers and the render that reads the counts share one list of positions without
// counting any of them twice. A slot passes from Pending to UnderWay by a compare-exchange, and
// the thread that wins it counts the position and stores the result. The key text tells which view
// the counts belong to.
std::string CountKey(const ExactView& v)
{
    return std::to_string(v.kind) + " " + v.re.Canonical() + "," + v.im.Canonical() + " " + v.halfWidth.Canonical()
           + " " + v.halfHeight.Canonical() + " " + v.z0re.Canonical() + "," + v.z0im.Canonical() + " "
           + std::to_string(v.nmax) + " " + std::to_string(v.width) + "x" + std::to_string(v.height);
}

DeepCounts::DeepCounts(std::shared_ptr<CertifiedPicture> picture, std::string key,
                       std::vector<std::pair<std::int32_t, std::int32_t>> positions)
    : m_picture(std::move(picture)), m_key(std::move(key)), m_positions(std::move(positions)),
      m_slots(std::make_unique<std::atomic<std::int32_t>[]>(m_positions.size()))
{
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        m_slots[i].store(Pending, std::memory_order_relaxed);
}

std::int32_t DeepCounts::Count(std::int32_t index) noexcept
{
    const auto [x, y] = m_positions[static_cast<std::size_t>(index)];
    const std::int32_t count = m_picture->Count(x, y);
    std::atomic<std::int32_t>& slot = m_slots[static_cast<std::size_t>(index)];
    // The release store pairs with the acquire load in Take. It must come before the notify, or a
    // woken reader would find UnderWay and sleep again.
    slot.store(count, std::memory_order_release);
    slot.notify_all();
    return count;
}

std::int32_t DeepCounts::Take(std::int32_t index) noexcept
{
    std::atomic<std::int32_t>& slot = m_slots[static_cast<std::size_t>(index)];
    for (;;) {
        std::int32_t v = slot.load(std::memory_order_acquire);
        if (v != Pending && v != UnderWay)
            return v;
        // A failed exchange puts the slot's present value into v, so the next test sees whether
        // another thread has just claimed it.
        if (v == Pending && slot.compare_exchange_strong(v, UnderWay, std::memory_order_acquire))
            return Count(index);
        if (v == UnderWay)
            slot.wait(UnderWay, std::memory_order_acquire);
    }
}

void DeepCounts::SkipTo(std::int32_t index) noexcept
{
    std::int32_t next = m_next.load(std::memory_order_relaxed);
    // Only ever raises m_next: with 50 reached, SkipTo(10) changes nothing. A failed exchange
    // reloads next, and the bound is tested again.
    while (next < index && !m_next.compare_exchange_weak(next, index, std::memory_order_relaxed)) {
    }
}

void DeepCounts::Work() noexcept
{
    while (!Dropped()) {
        const std::int32_t index = m_next.fetch_add(1, std::memory_order_relaxed);
        if (index >= Size())
            return;
        // The reader may have claimed this index already, so the worker has to win the slot too.
        std::int32_t expected = Pending;
        if (m_slots[static_cast<std::size_t>(index)].compare_exchange_strong(expected, UnderWay,
                                                                             std::memory_order_acquire))
            Count(index);
    }
}

}  // namespace zorvix
