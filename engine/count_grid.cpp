// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/count_grid.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

namespace zorvix {

GridLayout MainViewGrid(const ExplorationState& s) noexcept
{
    return {KernelInputsOf(s), MainViewMapping(s), std::int32_t{s.ViewX1} - std::int32_t{s.ViewX0} + 1,
            std::int32_t{s.ViewY0} - std::int32_t{s.ViewY1} + 1, CycleCheck::On};
}

namespace {

// The grid's key: a count is valid wherever these match bit for bit.
bool SameInputs(const KernelInputs& a, const KernelInputs& b) noexcept
{
    return a.kind == b.kind && a.Nmax == b.Nmax && SameBits(a.Xo, b.Xo) && SameBits(a.Yo, b.Yo)
           && SameBits(a.EscapeLimit, b.EscapeLimit);
}

bool SameMapping(const PixelMapping& a, const PixelMapping& b) noexcept
{
    return a.X0 == b.X0 && a.Y0 == b.Y0 && SameBits(a.SX, b.SX) && SameBits(a.SY, b.SY) && SameBits(a.Xmin, b.Xmin)
           && SameBits(a.Ymin, b.Ymin);
}

// The plane coordinates of `count` pixels from `first` on, `step` apart.
PlanePoints PointsAlong(Coord16 first, std::int32_t count, std::int32_t step, Extended scale, Extended min)
{
    std::vector<Extended> points;
    points.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (std::int32_t k = 0; k < count; ++k)
        points.push_back(PixelToPlane(static_cast<Coord16>(first + step * k), first, scale, min));
    return std::make_shared<const std::vector<Extended>>(std::move(points));
}

// `count` values of T from a `line` boundary inside an ordinary
// allocation owned by `storage`, so that threads counting neighbouring
// chunks never write one line. glibc did not reuse over-aligned allocations
// of a band's size: each band of a picture took fresh memory, its pages
// faulted in by the counting threads, and the heap grew band by band.
template <class T>
T* OnWholeLines(std::unique_ptr<std::byte[]>& storage, std::size_t count, std::size_t line)
{
    static_assert(std::is_trivially_destructible_v<T>);
    std::size_t bytes = count * sizeof(T) + line;
    storage = std::make_unique_for_overwrite<std::byte[]>(bytes);
    void* first = storage.get();
    auto* values = static_cast<T*>(std::align(line, count * sizeof(T), first, bytes));
    std::uninitialized_default_construct_n(values, count);
    return std::launder(values);
}

}  // namespace

CountGrid::CountGrid(const GridLayout& layout)
    : CountGrid(layout, PointsAlong(layout.mapping.X0, layout.columns, 1, layout.mapping.SX, layout.mapping.Xmin),
                PointsAlong(layout.mapping.Y0, layout.rows, -1, layout.mapping.SY, layout.mapping.Ymin), nullptr)
{}

CountGrid::CountGrid(const KernelInputs& inputs, const PlanePoints& cre, const PlanePoints& cim, const StopFlag* stop,
                     MeasuresKept kept)
    : CountGrid(GridLayout{inputs, PixelMapping{}, static_cast<std::int32_t>(cre->size()),
                           static_cast<std::int32_t>(cim->size()), CycleCheck::On},
                cre, cim, stop, kept)
{}

CountGrid::CountGrid(const GridLayout& layout, PlanePoints cre, PlanePoints cim, const StopFlag* stop,
                     MeasuresKept kept)
    : m_layout(layout), m_cre(std::move(cre)), m_cim(std::move(cim)), m_stop(stop),
      m_size(std::max(0, layout.columns) * std::max(0, layout.rows)), m_kept(kept),
      m_counter(layout.inputs.EscapeLimit, layout.inputs.kind)
{
    const auto size = static_cast<std::size_t>(m_size);
    m_slots = OnWholeLines<std::atomic<std::int32_t>>(m_slotBytes, size, LineBytes);
    if (kept.continuousCount)
        m_continuous = OnWholeLines<double>(m_continuousBytes, size, LineBytes);
    if (kept.distance)
        m_distance = OnWholeLines<double>(m_distanceBytes, size, LineBytes);
    for (std::int32_t i = 0; i < m_size; ++i)
        Slot(i).store(Pending, std::memory_order_relaxed);
}

bool CountGrid::Matches(const GridLayout& layout) const noexcept
{
    return m_layout.columns == layout.columns && m_layout.rows == layout.rows && m_layout.cycles == layout.cycles
           && SameInputs(m_layout.inputs, layout.inputs) && SameMapping(m_layout.mapping, layout.mapping);
}

std::int32_t CountGrid::IndexFor(const KernelInputs& in, Coord16 x, Coord16 y, Extended cre,
                                 Extended cim) const noexcept
{
    return SameInputs(in, m_layout.inputs) ? IndexInMatchedGrid(x, y, cre, cim) : -1;
}

std::int32_t CountGrid::IndexInMatchedGrid(Coord16 x, Coord16 y, Extended cre, Extended cim) const noexcept
{
    const std::int32_t column = std::int32_t{x} - std::int32_t{m_layout.mapping.X0};
    const std::int32_t row = std::int32_t{m_layout.mapping.Y0} - std::int32_t{y};
    if (column < 0 || column >= m_layout.columns || row < 0 || row >= m_layout.rows)
        return -1;
    if (!SameBits(Cre(column), cre) || !SameBits(Cim(row), cim))
        return -1;
    return IndexOf(column, row);
}

void CountGrid::SkipTo(std::int32_t index) noexcept
{
    std::int32_t next = m_next.load(std::memory_order_relaxed);
    while (next < index && !m_next.compare_exchange_weak(next, index, std::memory_order_relaxed)) {
    }
}

std::int32_t CountGrid::ComputeClaimed(std::int32_t index) noexcept
{
    const std::int32_t column = index / m_layout.rows;
    const std::int32_t row = index % m_layout.rows;
    if (!m_kept.Any()) {
        const std::int32_t count = FastEscapeCount(m_layout.inputs, Cre(column), Cim(row), m_layout.cycles);
        Publish(index, count);
        return count;
    }
    OrbitSummary detail;
    const std::int32_t count =
        FastEscapeDetail(m_layout.inputs, Cre(column), Cim(row), m_layout.cycles, m_kept.Detail(), detail);
    Publish(index, count, detail);
    return count;
}

void CountGrid::ComputeEach(std::int32_t first, std::int32_t end) noexcept
{
    for (std::int32_t i = first; i < end && !Stopped(); ++i)
        if (Claim(i))
            ComputeClaimed(i);
}

std::int32_t CountGrid::Take(std::int32_t index) noexcept
{
    std::atomic<std::int32_t>& slot = Slot(index);
    for (;;) {
        const std::int32_t v = slot.load(std::memory_order_acquire);
        if (v >= 0)
            return v;
        if (v == Pending && Claim(index))
            return ComputeClaimed(index);
        if (v == UnderWay)
            slot.wait(UnderWay, std::memory_order_acquire);
    }
}

void CountGrid::Put(std::int32_t index, std::int32_t count) noexcept
{
    if (m_kept.Any())
        return;
    std::int32_t expected = Pending;
    Slot(index).compare_exchange_strong(expected, count, std::memory_order_release);
}

void CountGrid::Work() noexcept
{
    while (!Stopped()) {
        // Chunks shrink as the grid runs out, down to single pixels, so that
        // no thread is left with a chunk of slow pixels while the others wait.
        const std::int32_t left = m_size - m_next.load(std::memory_order_relaxed);
        if (left <= 0)
            return;
        const std::int32_t chunk = std::clamp(left / ChunksLeft, 1, Chunk);
        const std::int32_t first = m_next.fetch_add(chunk, std::memory_order_relaxed);
        if (first >= m_size)
            return;
        const std::int32_t end = std::min(m_size, first + chunk);
        if (m_kept.Any())
            ComputeWithMeasures(first, end);
        else
            ComputeEach(first, end);
    }
}

bool CountGrid::Finish() noexcept
{
    Work();
    // A claimed slot is always filled, so every wait in Take() ends.
    for (std::int32_t i = 0; i < m_size; ++i) {
        if (StopAsked(m_stop))
            return false;
        static_cast<void>(Take(i));
    }
    return true;
}

void ComputeAll(const std::shared_ptr<CountGrid>& grid, WorkerPool* pool)
{
    if (pool != nullptr)
        pool->Post(grid);
    static_cast<void>(grid->Finish());
}

}  // namespace zorvix
