// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Certified counts of positions of the window's view, for a deep view. The
// worker pool claims them in order while the render that shows them takes
// each as it comes to it, counting it itself if no worker has started it,
// as the 80-bit count grids do.

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "deep/certified_picture.h"
#include "engine/worker_pool.h"

namespace zorvix {

// Everything that changes a count of an exact view, as text.
[[nodiscard]] std::string CountKey(const ExactView& view);

class DeepCounts final : public PoolTask {
public:
    // Positions (x, y) of the picture, x from 0 to width and y from 0 to
    // height, y from the top.
    DeepCounts(std::shared_ptr<CertifiedPicture> picture, std::string key,
               std::vector<std::pair<std::int32_t, std::int32_t>> positions);

    [[nodiscard]] const std::string& Key() const noexcept { return m_key; }
    [[nodiscard]] const std::shared_ptr<CertifiedPicture>& Picture() const noexcept { return m_picture; }
    [[nodiscard]] std::int32_t Size() const noexcept { return static_cast<std::int32_t>(m_positions.size()); }

    // The count at `index`, waiting for the worker that counts it or
    // counting it here; CertifiedPicture::Undecided where no proof decided it.
    [[nodiscard]] std::int32_t Take(std::int32_t index) noexcept;
    // The workers go on from `index`.
    void SkipTo(std::int32_t index) noexcept;

    void Work() noexcept override;

private:
    static constexpr std::int32_t Pending = INT32_MIN;
    static constexpr std::int32_t UnderWay = INT32_MIN + 1;

    std::int32_t Count(std::int32_t index) noexcept;

    std::shared_ptr<CertifiedPicture> m_picture;
    std::string m_key;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_positions;
    std::unique_ptr<std::atomic<std::int32_t>[]> m_slots;
    std::atomic<std::int32_t> m_next{0};
};

}  // namespace zorvix
