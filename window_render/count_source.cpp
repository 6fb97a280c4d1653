// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/count_source.h"

namespace zorvix {
namespace {

constexpr std::int32_t FrameColumns = 201;
constexpr std::int32_t FrameRows = 151;

}  // namespace

GridLayout FrameGrid(const ExplorationState& s) noexcept
{
    return {KernelInputsOf(s),
            {s.FrameX0, s.FrameY0, s.FrameStepX, s.FrameStepY, s.Xmin, s.Ymin},
            FrameColumns,
            FrameRows,
            CycleCheck::On};
}

CountSource::CountSource(unsigned threads) : m_pool(std::make_unique<WorkerPool>(threads))
{}

std::shared_ptr<CountGrid> CountSource::NewMainGrid(const ExplorationState& s) const
{
    return std::make_shared<CountGrid>(MainViewGrid(s));
}

std::int32_t CountSource::MainViewCount(std::shared_ptr<CountGrid>& grid, const ExplorationState& s, Extended cre,
                                        Extended cim)
{
    if (m_path == CountPath::Plain)
        return EscapeCount(KernelInputsOf(s), cre, cim);
    if (!grid || !grid->Matches(MainViewGrid(s))) {
        grid = NewMainGrid(s);
        m_lastMain = grid;
    }
    const std::int32_t index = grid->IndexInMatchedGrid(s.CurX, s.CurY, cre, cim);
    if (index < 0)
        return FastEscapeCount(KernelInputsOf(s), cre, cim);
    grid->SkipTo(index + 1);
    if (m_pool && !m_pool->IsCurrent(grid.get()))
        m_pool->Post(grid);
    return grid->Take(index);
}

void CountSource::TakeOverFromMainView(CountGrid& frame) const
{
    if (!m_lastMain)
        return;
    const CountGrid& main = *m_lastMain;
    const Coord16 x0 = main.Layout().mapping.X0;
    const Coord16 y0 = main.Layout().mapping.Y0;
    const KernelInputs& in = frame.Layout().inputs;
    for (std::int32_t k = 0; k < FrameColumns; ++k)
        for (std::int32_t l = 0; l < FrameRows; ++l) {
            const std::int32_t at = main.IndexFor(in, static_cast<Coord16>(x0 + 2 * k),
                                                  static_cast<Coord16>(y0 - 2 * l), frame.Cre(k), frame.Cim(l));
            const std::int32_t count = at < 0 ? -1 : main.Peek(at);
            if (count >= 0)
                frame.Put(frame.IndexOf(k, l), count);
        }
}

std::shared_ptr<CountGrid> CountSource::FrameCounts(const ExplorationState& s)
{
    GridLayout layout = FrameGrid(s);
    if (m_path == CountPath::Plain) {
        auto grid = std::make_shared<CountGrid>(layout);
        for (std::int32_t i = 0; i < grid->Size(); ++i)
            grid->Put(i, EscapeCount(layout.inputs, grid->Cre(i / FrameRows), grid->Cim(i % FrameRows)));
        return grid;
    }
    auto grid = std::make_shared<CountGrid>(layout);
    TakeOverFromMainView(*grid);
    ComputeAll(grid, m_pool.get());
    return grid;
}

void CountSource::Stop()
{
    if (m_pool)
        m_pool->Stop();
}

}  // namespace zorvix
