// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/count_source.h"

namespace zorvix {
namespace {

// Serves escape counts to the main render pixel by pixel and to the gallery as a whole frame. A
// request goes to certified arithmetic while the state shows the deep view, otherwise to the plain
// kernel if that path is set, and otherwise to a count grid that the worker pool fills ahead of
// the reader. The last main grid and the last deep counts are kept, so a frame drawn after a main
// render can take over its counts, or at least its certified picture.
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

std::shared_ptr<CertifiedPicture> CountSource::PictureFor(const ExactView& view, const std::string& key) const
{
    // An equal key means that nothing which changes a count has changed, so the picture can be
    // shared. Any other key needs a picture of its own.
    if (m_deepMain && m_deepMain->Key() == key)
        return m_deepMain->Picture();  // its reference orbit serves again
    return std::make_shared<CertifiedPicture>(view, 1, nullptr);
}

// The main view's 401 x 301 positions in render order: columns from the
// left, each from the bottom row up; y counts from the top.
std::int32_t CountSource::DeepMainViewCount(const ExplorationState& s)
{
    const ExactView view = ExactViewOf(*m_deep, s);
    const std::string key = CountKey(view);
    if (!m_deepMain || m_deepMain->Key() != key) {
        std::vector<std::pair<std::int32_t, std::int32_t>> positions;
        // This order must agree with the index worked out below: column 2, row 3 from the bottom
        // is pushed as (2, 297) and found at 2 * 301 + 3 = 605.
        for (std::int32_t x = 0; x <= view.width; ++x)
            for (std::int32_t y = view.height; y >= 0; --y)
                positions.emplace_back(x, y);
        m_deepMain = std::make_shared<DeepCounts>(PictureFor(view, key), key, std::move(positions));
    }
    // Both are widened before subtracting, so a position moved outside the view gives a negative
    // or too large value, which the test below catches, and not a wrapped one.
    const std::int32_t column = std::int32_t{s.CurX} - std::int32_t{s.ViewX0};
    const std::int32_t row = std::int32_t{s.ViewY0} - std::int32_t{s.CurY};
    if (column < 0 || column > view.width || row < 0 || row > view.height)
        return 0;  // a position no render of this view visits: it lands off the view
    const std::int32_t index = column * (view.height + 1) + row;
    // The workers are sent past the pixel in hand before the task is posted. Take then counts this
    // pixel here unless a worker has already claimed it.
    m_deepMain->SkipTo(index + 1);
    if (m_pool && !m_pool->IsCurrent(m_deepMain.get()))
        m_pool->Post(m_deepMain);
    return m_deepMain->Take(index);
}

std::int32_t CountSource::MainViewCount(std::shared_ptr<CountGrid>& grid, const ExplorationState& s, Extended cre,
                                        Extended cim)
{
    // This comes before the path test, so a deep view is counted in certified arithmetic even when
    // the plain path is set.
    if (Deep(s))
        return DeepMainViewCount(s);
    if (m_path == CountPath::Plain)
        return EscapeCount(KernelInputsOf(s), cre, cim);
    if (!grid || !grid->Matches(MainViewGrid(s))) {
        grid = NewMainGrid(s);
        // Shared with the gallery, which looks here for counts it can take over. The plain and
        // deep paths return earlier and leave it as it was.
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
            // Frame pixel (3, 5) asks for the main position (x0 + 6, y0 - 10). The frame's own
            // inputs, cre and cim go along, and a negative index means there is no count to take.
            // A negative count is not copied either, which leaves that slot as it was in the
            // frame.
            const std::int32_t at = main.IndexFor(in, static_cast<Coord16>(x0 + 2 * k),
                                                  static_cast<Coord16>(y0 - 2 * l), frame.Cre(k), frame.Cim(l));
            const std::int32_t count = at < 0 ? -1 : main.Peek(at);
            if (count >= 0)
                frame.Put(frame.IndexOf(k, l), count);
        }
}

// The frame's pixel (k, l) is the main view's position (2k, 2l from the
// bottom), as at 80 bits.
std::shared_ptr<CountGrid> CountSource::DeepFrameCounts(const ExplorationState& s)
{
    const ExactView view = ExactViewOf(*m_deep, s);
    const std::string key = CountKey(view);
    std::vector<std::pair<std::int32_t, std::int32_t>> positions;
    // Rows run innermost, so entry i is also index i of the frame grid filled below: (1, 2) is
    // entry 153 and stands for the view position (2, 296).
    for (std::int32_t k = 0; k < FrameColumns; ++k)
        for (std::int32_t l = 0; l < FrameRows; ++l)
            positions.emplace_back(2 * k, view.height - 2 * l);
    auto counts = std::make_shared<DeepCounts>(PictureFor(view, key), key, std::move(positions));
    if (m_pool)
        m_pool->Post(counts);
    auto grid = std::make_shared<CountGrid>(FrameGrid(s));
    // Take waits for a worker or counts by itself, so this loop finishes even if no worker helps.
    for (std::int32_t i = 0; i < counts->Size(); ++i) {
        const std::int32_t count = counts->Take(i);
        if (count >= 0)
            grid->Put(i, count);  // an undecided count stays pending: black, as zorvix-render draws it
    }
    return grid;
}

std::shared_ptr<CountGrid> CountSource::FrameCounts(const ExplorationState& s)
{
    if (Deep(s))
        return DeepFrameCounts(s);
    GridLayout layout = FrameGrid(s);
    if (m_path == CountPath::Plain) {
        auto grid = std::make_shared<CountGrid>(layout);
        // Splits the index back into column and row: 153 / 151 = 1 and 153 % 151 = 2.
        for (std::int32_t i = 0; i < grid->Size(); ++i)
            grid->Put(i, EscapeCount(layout.inputs, grid->Cre(i / FrameRows), grid->Cim(i % FrameRows)));
        return grid;
    }
    auto grid = std::make_shared<CountGrid>(layout);
    // This has to come before ComputeAll, so that the counts already known are in the grid when
    // work on it starts.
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
