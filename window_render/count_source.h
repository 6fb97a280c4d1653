// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where both renders get their escape counts: count grids worked out ahead on
// the worker pool, or the plain reference kernel when that is forced.
//
// A main render keeps its grid privately; the grid is keyed by the kernel
// inputs and the mapping it was made from. At each pixel the render asks for
// the count with the state as it is at that moment: a grid whose key no
// longer matches the state is replaced by a new one from the pixel in hand
// on, and a pixel whose own cre or cim is not the grid's is counted on the
// spot. The last main grid stays for the gallery, which takes the counts of
// its pixels from it wherever they match bit for bit.

#include <memory>
#include <optional>

#include "engine/count_grid.h"
#include "engine/worker_pool.h"
#include "window_render/deep_counts.h"
#include "window_render/deep_view.h"

namespace zorvix {

enum class CountPath : std::uint8_t { Fast, Plain };

class CountSource {
public:
    explicit CountSource(unsigned threads = WorkerPool::DefaultThreads());

    void SetPath(CountPath path) noexcept { m_path = path; }
    // The view past 80 bits the window holds, if any: while the state shows
    // it, both renders count it in certified arithmetic.
    void SetDeepView(std::optional<DeepView> view) { m_deep = std::move(view); }
    [[nodiscard]] CountPath Path() const noexcept { return m_path; }
    [[nodiscard]] unsigned Threads() const noexcept { return m_pool ? m_pool->Size() : 0; }

    // The count of the main-view pixel (CurX, CurY) at (cre, cim) with the
    // state's current inputs. `grid` is the render's own, made or replaced here.
    [[nodiscard]] std::int32_t MainViewCount(std::shared_ptr<CountGrid>& grid, const ExplorationState& s, Extended cre,
                                             Extended cim);

    // Every count of the frame the state's frame rectangle describes, 201 x 151
    // in render order. Right after a main render of the same inputs, the counts
    // at the main view's even columns and rows are taken over.
    [[nodiscard]] std::shared_ptr<CountGrid> FrameCounts(const ExplorationState& s);

    // Drops all work and joins the workers; counts are then made by the caller.
    void Stop();

private:
    [[nodiscard]] std::shared_ptr<CountGrid> NewMainGrid(const ExplorationState& s) const;
    [[nodiscard]] bool Deep(const ExplorationState& s) const noexcept { return m_deep && m_deep->Shows(s); }
    [[nodiscard]] std::int32_t DeepMainViewCount(const ExplorationState& s);
    [[nodiscard]] std::shared_ptr<CountGrid> DeepFrameCounts(const ExplorationState& s);
    [[nodiscard]] std::shared_ptr<CertifiedPicture> PictureFor(const ExactView& view, const std::string& key) const;
    void TakeOverFromMainView(CountGrid& frame) const;

    CountPath m_path = CountPath::Fast;
    std::unique_ptr<WorkerPool> m_pool;
    std::shared_ptr<CountGrid> m_lastMain;
    std::optional<DeepView> m_deep;
    std::shared_ptr<DeepCounts> m_deepMain;  // the last deep main view's counts
};

// The frame's grid layout: its rectangle, steps and the window minimum.
[[nodiscard]] GridLayout FrameGrid(const ExplorationState& s) noexcept;

}  // namespace zorvix
