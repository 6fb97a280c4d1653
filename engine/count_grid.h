// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The escape counts of a rectangle of pixels, worked out ahead of the loop
// that uses them by the pool's workers and by the callers themselves, each
// count exactly once. The window's renders count their views with it, and
// zorvix-render each band of a picture.
//
// A count is a pure function of the kernel inputs and the point c, so a count
// of this grid is valid wherever those match bit for bit: IndexFor() hands out
// a pixel's index only when its inputs, cre and cim are exactly the grid's.

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/escape.h"
#include "engine/fast_escape.h"
#include "engine/orbit_measures.h"
#include "engine/stop_flag.h"
#include "engine/worker_pool.h"

namespace zorvix {

struct GridLayout {
    KernelInputs inputs;
    PixelMapping mapping;
    std::int32_t columns = 0;  // from mapping.X0 to the right
    std::int32_t rows = 0;     // from mapping.Y0 upwards: row r is pixel row Y0 - r
    CycleCheck cycles = CycleCheck::On;
};

// The main view's grid layout for the state as it is now: every pixel the
// main render visits, in its order.
[[nodiscard]] GridLayout MainViewGrid(const ExplorationState& s) noexcept;

// Points given one by one: the real parts of the columns, the imaginary parts
// of the rows. Shared, so that the bands of a picture hold its columns once.
using PlanePoints = std::shared_ptr<const std::vector<Extended>>;

class CountGrid final : public PoolTask {
public:
    explicit CountGrid(const GridLayout& layout);
    // Column c at cre[c], row r at cim[r]. `stop` is checked between pixels
    // by every thread and must outlive the pool's workers. `kept`: what the
    // grid keeps of each orbit besides its count (Measures below).
    CountGrid(const KernelInputs& inputs, const PlanePoints& cre, const PlanePoints& cim, const StopFlag* stop,
              MeasuresKept kept = {});

    [[nodiscard]] const GridLayout& Layout() const noexcept { return m_layout; }
    [[nodiscard]] std::int32_t Size() const noexcept { return m_size; }
    // Indices run in render order: columns from the left, each from its bottom row.
    [[nodiscard]] std::int32_t IndexOf(std::int32_t column, std::int32_t row) const noexcept
    {
        return column * m_layout.rows + row;
    }
    [[nodiscard]] Extended Cre(std::int32_t column) const noexcept
    {
        return (*m_cre)[static_cast<std::size_t>(column)];
    }
    [[nodiscard]] Extended Cim(std::int32_t row) const noexcept { return (*m_cim)[static_cast<std::size_t>(row)]; }

    // Whether the grid was laid out exactly as `layout`: the same inputs,
    // mapping and size, reals compared bit for bit.
    [[nodiscard]] bool Matches(const GridLayout& layout) const noexcept;

    // The index of pixel (x, y) if this grid holds its count for exactly these
    // inputs and this point; -1 otherwise.
    [[nodiscard]] std::int32_t IndexFor(const KernelInputs& in, Coord16 x, Coord16 y, Extended cre,
                                        Extended cim) const noexcept;
    // The same, for a layout Matches() has just confirmed: the inputs are
    // the grid's own, so only the position and the point are compared.
    [[nodiscard]] std::int32_t IndexInMatchedGrid(Coord16 x, Coord16 y, Extended cre, Extended cim) const noexcept;

    // Workers claim nothing before `index` from now on.
    void SkipTo(std::int32_t index) noexcept;

    // The count at `index`: ready, or computed here, or awaited while another
    // thread finishes it.
    [[nodiscard]] std::int32_t Take(std::int32_t index) noexcept;

    // The count at `index` if it is ready, else -1; never waits. Inline: the
    // colouring of a band peeks at each of its pixels.
    [[nodiscard]] std::int32_t Peek(std::int32_t index) const noexcept
    {
        const std::int32_t v = Slot(index).load(std::memory_order_acquire);
        return v >= 0 ? v : -1;
    }

    // The measures of the orbit at `index` the grid keeps, once its count is
    // ready (Peek or Take has seen it).
    [[nodiscard]] OrbitMeasures Measures(std::int32_t index) const noexcept
    {
        const auto i = static_cast<std::size_t>(index);
        return {m_continuous ? m_continuous[i] : 0, m_distance ? m_distance[i] : 0};
    }

    // Fills a pending slot with a count known to be right for it; a grid
    // that keeps measures counts its slots itself, and takes none.
    void Put(std::int32_t index, std::int32_t count) noexcept;

    void Work() noexcept override;

    // Works beside the pool's workers, then takes every count: true once all
    // are ready, false as soon as the stop flag is set.
    [[nodiscard]] bool Finish() noexcept;

private:
    static constexpr std::int32_t Pending = -1;
    static constexpr std::int32_t UnderWay = -2;
    // A worker claims a chunk of pixels at once; a chunk fills whole cache
    // lines of slots, so that no two threads write into one line at the same
    // time, except in the last few chunks of the grid.
    static constexpr std::size_t LineBytes = 64;
    static constexpr std::int32_t SlotsPerLine = LineBytes / sizeof(std::atomic<std::int32_t>);
    static constexpr std::int32_t Chunk = 2 * SlotsPerLine;
    // Once fewer than this many whole chunks are left, a chunk is that
    // share of what is left, down to a single pixel.
    static constexpr std::int32_t ChunksLeft = 16;
    [[nodiscard]] std::atomic<std::int32_t>& Slot(std::int32_t index) noexcept
    {
        return m_slots[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] const std::atomic<std::int32_t>& Slot(std::int32_t index) const noexcept
    {
        return m_slots[static_cast<std::size_t>(index)];
    }

    CountGrid(const GridLayout& layout, PlanePoints cre, PlanePoints cim, const StopFlag* stop, MeasuresKept kept = {});
    [[nodiscard]] bool Stopped() const noexcept { return Dropped() || StopAsked(m_stop); }
    [[nodiscard]] bool Claim(std::int32_t index) noexcept
    {
        std::int32_t expected = Pending;
        return Slot(index).compare_exchange_strong(expected, UnderWay, std::memory_order_acquire);
    }
    std::int32_t ComputeClaimed(std::int32_t index) noexcept;
    // Claims what it can of pixels `first` ... `end` - 1 and computes each.
    void ComputeEach(std::int32_t first, std::int32_t end) noexcept;
    // Claims what it can of pixels `first` ... `end` - 1, at most a chunk, of
    // a grid that keeps measures, and computes and publishes them
    // (count_grid_measures.cpp).
    void ComputeWithMeasures(std::int32_t first, std::int32_t end) noexcept;
    // The measures of `detail` written, then the count published.
    [[gnu::always_inline]] void Publish(std::int32_t index, std::int32_t count, const OrbitSummary& detail) noexcept
    {
        const auto i = static_cast<std::size_t>(index);
        if (m_continuous)
            m_continuous[i] = m_counter.Of(detail, count);
        if (m_distance)
            m_distance[i] = DistanceEstimate(detail);
        Publish(index, count);
    }
    void Publish(std::int32_t index, std::int32_t count) noexcept
    {
        std::atomic<std::int32_t>& slot = Slot(index);
        slot.store(count, std::memory_order_release);
        slot.notify_all();
    }

    GridLayout m_layout;
    PlanePoints m_cre;  // per column
    PlanePoints m_cim;  // per row
    const StopFlag* m_stop = nullptr;
    std::int32_t m_size = 0;
    // A count, or Pending, or UnderWay while one thread computes it.
    std::unique_ptr<std::byte[]> m_slotBytes;
    std::atomic<std::int32_t>* m_slots = nullptr;
    std::atomic<std::int32_t> m_next{0};  // the next index a worker claims from
    // Written by the thread that computes the slot's count, before it
    // publishes the count; none where not kept.
    MeasuresKept m_kept;
    ContinuousCounter m_counter;
    std::unique_ptr<std::byte[]> m_continuousBytes;
    double* m_continuous = nullptr;
    std::unique_ptr<std::byte[]> m_distanceBytes;
    double* m_distance = nullptr;
};

// Every count of the grid, computed by the pool's workers (if any) and the
// calling thread together.
void ComputeAll(const std::shared_ptr<CountGrid>& grid, WorkerPool* pool);

}  // namespace zorvix
