#include "render/big_picture.h"

#include <QtGlobal>
#include <algorithm>
#include <vector>

#include "engine/escape.h"
#include "render/surface.h"

namespace zorvix {

void SetPictureSize(ExplorationState& s, int width, int height) noexcept
{
    s.ViewX0 = 0;
    s.ViewX1 = static_cast<Coord16>(width);
    s.ViewY0 = static_cast<Coord16>(height);
    s.ViewY1 = 0;
    ComputeMainWindow(s);
}

GridLayout PictureRowGrid(const ExplorationState& s, int y) noexcept
{
    // A grid's cim are taken relative to its own first row, so a grid starting
    // at row y would round (y - H) * StepY differently. A one-row grid with
    // step -1 and the row's own cim as its minimum gets 0 * -1 + cim, that is
    // -0 + cim, which is cim exactly for every cim, signed zeros included.
    const Extended cim = PixelToPlane(static_cast<Coord16>(y), s.ViewY0, s.StepY, s.Ymin);
    const PixelMapping row{s.ViewX0, 0, s.StepX, -1.0L, s.Xmin, cim};
    return {KernelInputsOf(s), row, std::int32_t{s.ViewX1} - std::int32_t{s.ViewX0}, 1, CycleCheck::On};
}

int BandRows(int width, int height, int bandPixels) noexcept
{
    return std::clamp(bandPixels / std::max(1, width), 1, std::max(1, height));
}

namespace {

bool StopSet(const std::atomic<bool>* stop) noexcept
{
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// One band's counts: a one-row grid per picture row, its pixels handed out
// in small chunks to the workers and the calling thread alike.
class BandCounts final : public PoolTask {
public:
    BandCounts(const ExplorationState& s, int firstRow, int rows, const std::atomic<bool>* stop)
        : m_width(std::int32_t{s.ViewX1}), m_size(m_width * rows), m_stop(stop)
    {
        m_rows.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            m_rows.push_back(std::make_shared<CountGrid>(PictureRowGrid(s, firstRow + r)));
    }

    void Work() noexcept override
    {
        while (!Dropped() && !StopSet(m_stop)) {
            const std::int32_t first = m_next.fetch_add(Chunk, std::memory_order_relaxed);
            if (first >= m_size)
                return;
            const std::int32_t end = std::min(m_size, first + Chunk);
            for (std::int32_t i = first; i < end && !Dropped() && !StopSet(m_stop); ++i)
                static_cast<void>(Take(i));
        }
    }

    // Every count, row by row, into `out`; false once the stop flag is set.
    bool Gather(std::vector<std::int32_t>& out) noexcept
    {
        out.resize(static_cast<std::size_t>(m_size));
        for (std::int32_t i = 0; i < m_size; ++i) {
            if (StopSet(m_stop))
                return false;
            out[static_cast<std::size_t>(i)] = Take(i);
        }
        return true;
    }

private:
    static constexpr std::int32_t Chunk = 16;

    std::int32_t Take(std::int32_t i) noexcept
    {
        return m_rows[static_cast<std::size_t>(i / m_width)]->Take(i % m_width);
    }

    std::int32_t m_width;
    std::int32_t m_size;
    const std::atomic<bool>* m_stop;
    std::vector<std::shared_ptr<CountGrid>> m_rows;
    std::atomic<std::int32_t> m_next{0};
};

struct PictureLoop {
    const ExplorationState& s;
    ColouringState& c;
    PaletteSwitches boxes;
    WorkerPool* pool;
    QImage& picture;
    const PictureHooks& hooks;
    std::vector<std::int32_t> counts{};

    std::shared_ptr<BandCounts> Start(int firstRow, int rows) const
    {
        auto band = std::make_shared<BandCounts>(s, firstRow, rows, hooks.stop);
        if (pool != nullptr)
            pool->Post(band);
        return band;
    }

    bool Finish(BandCounts& band)
    {
        band.Work();  // claims beside the workers
        return band.Gather(counts);
    }

    void Colour(int firstRow, int rows)
    {
        const int width = picture.width();
        const bool rgb888 = picture.format() == QImage::Format_RGB888;
        for (int r = 0; r < rows; ++r) {
            uchar* line = picture.scanLine(firstRow + r);
            const std::int32_t* row = counts.data() + static_cast<std::ptrdiff_t>(r) * width;
            for (int x = 0; x < width; ++x) {
                const QRgb rgb = ToQRgb(PixelColor(s, c, boxes, row[x]));
                if (rgb888) {
                    line[3 * x] = static_cast<uchar>(qRed(rgb));
                    line[3 * x + 1] = static_cast<uchar>(qGreen(rgb));
                    line[3 * x + 2] = static_cast<uchar>(qBlue(rgb));
                } else {
                    reinterpret_cast<QRgb*>(line)[x] = rgb;
                }
            }
        }
    }

    void Hand(int firstRow, int rows)
    {
        Colour(firstRow, rows);
        if (hooks.bandCounts)
            hooks.bandCounts(firstRow, rows, counts);
        if (hooks.progress)
            hooks.progress(firstRow + rows);
    }

    // The next band is counted while this one is coloured and handed on.
    PictureOutcome Run()
    {
        const int height = picture.height();
        const int step = BandRows(picture.width(), height, hooks.bandPixels);
        std::shared_ptr<BandCounts> band = Start(0, std::min(step, height));
        if (!Finish(*band))
            return PictureOutcome::Stopped;
        for (int first = 0; first < height; first += step) {
            const int next = first + step;
            band = next < height ? Start(next, std::min(step, height - next)) : nullptr;
            Hand(first, std::min(step, height - first));
            if (StopSet(hooks.stop) || (band && !Finish(*band)))
                return PictureOutcome::Stopped;
        }
        return PictureOutcome::Done;
    }
};

}  // namespace

PictureOutcome RenderBigPicture(const ExplorationState& s, ColouringState& c, PaletteSwitches boxes,
                                WorkerPool* pool, QImage& picture, const PictureHooks& hooks)
{
    Q_ASSERT(picture.width() == s.ViewX1 && picture.height() == s.ViewY0 && s.ViewX0 == 0 && s.ViewY1 == 0);
    if (picture.isNull())
        return PictureOutcome::Done;
    return PictureLoop{s, c, boxes, pool, picture, hooks}.Run();
}

}  // namespace zorvix
