// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/picture_render.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "picture/band_counts.h"

namespace zorvix {
namespace {

struct PictureLoop {
    const PictureView& view;
    const ExplorationState& s;
    ColouringState& c;
    PaletteSwitches boxes;
    WorkerPool* pool;
    const PictureHooks& hooks;
    std::vector<std::uint8_t> rgb{};

    [[nodiscard]] std::shared_ptr<BandCounts> Start(std::int32_t firstRow, std::int32_t rows) const
    {
        auto band = std::make_shared<BandCounts>(view, firstRow, rows, hooks.stop);
        if (pool != nullptr)
            pool->Post(band);
        return band;
    }

    // Colours never go through threads: a colour mode keeps scratch values.
    void ColourBand(const BandCounts& band)
    {
        const std::span<const std::int32_t> counts = band.Counts();
        rgb.resize(3 * counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const Colour colour = PixelColor(s, c, boxes, counts[i]);
            rgb[3 * i] = static_cast<std::uint8_t>(colour & 0xFF);
            rgb[3 * i + 1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
            rgb[3 * i + 2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
        }
    }

    [[nodiscard]] bool Hand(const BandCounts& band)
    {
        ColourBand(band);
        if (hooks.band && !hooks.band({band.FirstRow(), band.Rows(), view.width, rgb, band.Counts()}))
            return false;
        if (hooks.progress)
            hooks.progress(band.FirstRow() + band.Rows());
        return true;
    }

    // The next band is counted while this one is coloured and handed on.
    PictureOutcome Run(std::int32_t firstRow, std::int32_t rows)
    {
        const std::int32_t end = firstRow + rows;
        const std::int32_t step = BandRows(view.width, rows, hooks.bandPixels);
        std::shared_ptr<BandCounts> band = Start(firstRow, std::min(step, rows));
        while (band) {
            if (!band->Finish())
                return PictureOutcome::Stopped;
            const std::int32_t next = band->FirstRow() + band->Rows();
            std::shared_ptr<BandCounts> after = next < end ? Start(next, std::min(step, end - next)) : nullptr;
            if (!Hand(*band))
                return StopAsked(hooks.stop) ? PictureOutcome::Stopped : PictureOutcome::Refused;
            band = std::move(after);
        }
        return StopAsked(hooks.stop) ? PictureOutcome::Stopped : PictureOutcome::Done;
    }
};

}  // namespace

PictureOutcome RenderPictureRows(const PictureView& view, const ExplorationState& s, ColouringState& c,
                                 PaletteSwitches boxes, WorkerPool* pool, std::int32_t firstRow, std::int32_t rows,
                                 const PictureHooks& hooks)
{
    if (view.width <= 0 || rows <= 0)
        return PictureOutcome::Done;
    PictureLoop loop{view, s, c, boxes, pool, hooks};
    const PictureOutcome outcome = loop.Run(firstRow, rows);
    if (pool != nullptr)
        pool->Post(nullptr);  // the workers leave the last band
    return outcome;
}

}  // namespace zorvix
