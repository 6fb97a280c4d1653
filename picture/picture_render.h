// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture worked out in bands of rows, top to bottom, and handed on band
// by band as it is coloured, so that memory holds a few bands whatever the
// picture's height. The pool's workers count the next band while the calling
// thread colours and hands on the one before.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "colouring/continuous_colour.h"
#include "colouring/pixel_colour.h"
#include "engine/stop_flag.h"
#include "engine/worker_pool.h"
#include "picture/picture_view.h"

namespace zorvix {

struct PictureBand {
    std::int32_t firstRow = 0;
    std::int32_t rows = 0;
    std::int32_t width = 0;
    std::span<const std::uint8_t> rgb;     // red, green, blue per pixel, rows from the top
    std::span<const std::int32_t> counts;  // in the same order
    // With PrintColouring::wide, the same colours at 16 bits a component,
    // red, green, blue per pixel; else empty.
    std::span<const std::uint16_t> wide{};
};

struct PictureHooks {
    // Each band once coloured; false stops the render (a write failed).
    std::function<bool(const PictureBand&)> band;
    std::function<void(std::int32_t rowsDone)> progress;  // after each band
    // Checked between pixels by every thread; once set, the render stops
    // within a pixel per thread. Must outlive the pool's workers.
    const StopFlag* stop = nullptr;
    std::int32_t bandPixels = 1 << 16;
};

enum class PictureOutcome : std::uint8_t { Done, Stopped, Refused };

// Rows firstRow ... firstRow + rows - 1 of `view`'s picture, coloured as the
// settings `s` and the colouring `c` say (its shuffles and factors already
// drawn), and the print colourings `print` over them. `pool` may be null: the
// calling thread then counts alone. Refused means the band hook returned false.
[[nodiscard]] PictureOutcome RenderPictureRows(const PictureView& view, const ColourSettings& s, ColouringState& c,
                                               PaletteSwitches boxes, WorkerPool* pool, std::int32_t firstRow,
                                               std::int32_t rows, const PictureHooks& hooks,
                                               const PrintColouring& print = {});

// Counts rows firstRow ... firstRow + rows - 1 of a picture, each from the
// left, into `out`; false if stopped first.
using RowCounter = std::function<bool(std::int32_t firstRow, std::int32_t rows, std::span<std::int32_t> out)>;

// As RenderPictureRows, with the counts from `counter` instead of the x87
// kernel: bands are counted, then coloured and handed on, one after another.
// These counts have no orbit's end: of `print`, only a palette applies.
[[nodiscard]] PictureOutcome RenderCountedRows(std::int32_t width, const RowCounter& counter, const ColourSettings& s,
                                               ColouringState& c, PaletteSwitches boxes, std::int32_t firstRow,
                                               std::int32_t rows, const PictureHooks& hooks,
                                               const PrintColouring& print = {});

}  // namespace zorvix
