// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The escape counts of a band of picture rows, worked out by the pool's
// workers and the calling thread together: each claims a few pixels at a
// time and writes only their counts.

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/stop_flag.h"
#include "engine/worker_pool.h"
#include "picture/picture_view.h"

namespace zorvix {

class BandCounts final : public PoolTask {
public:
    // Rows firstRow ... firstRow + rows - 1. `stop` is checked between pixels
    // by every thread and must outlive the pool's workers.
    BandCounts(const PictureView& view, std::int32_t firstRow, std::int32_t rows, const StopFlag* stop);

    void Work() noexcept override;

    // Works beside the workers, then waits for the pixels they hold; false
    // once the stop flag is set.
    [[nodiscard]] bool Finish() noexcept;

    [[nodiscard]] std::int32_t FirstRow() const noexcept { return m_firstRow; }
    [[nodiscard]] std::int32_t Rows() const noexcept { return m_rows; }
    // Row by row from the top, each row from the left; whole after Finish().
    [[nodiscard]] std::span<const std::int32_t> Counts() const noexcept { return m_counts; }

private:
    static constexpr std::int64_t Chunk = 32;

    [[nodiscard]] bool Stopped() const noexcept;
    void Count(std::int64_t first, std::int64_t end) noexcept;

    PictureView m_view;
    std::int32_t m_firstRow;
    std::int32_t m_rows;
    std::int64_t m_size;
    const StopFlag* m_stop;
    std::vector<std::int32_t> m_counts;  // each slot written by the one thread that claimed it
    std::atomic<std::int64_t> m_next{0};
    // Pixels whose claim has ended, counted or given up on a stop: they are
    // all settled once this reaches the band's size.
    std::atomic<std::int64_t> m_settled{0};
};

}  // namespace zorvix
