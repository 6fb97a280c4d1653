#pragma once
// The main view at any size: a W x H picture of the same region of the plane
// the window's 400 x 300 view shows, its pixels mapped exactly as the view's
// are with the view rectangle widened to W x H. At 400 x 300 every cre, cim
// and so every count and colour is the window's, bit for bit.
//
// The picture is worked out in bands of rows, top to bottom. The pool's
// workers count the next band while the calling thread colours the one before,
// so no more than two bands of counts exist at once, whatever the size.

#include <QImage>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "colouring/pixel_color.h"
#include "engine/count_grid.h"
#include "engine/worker_pool.h"

namespace zorvix {

inline constexpr int MaxPictureSide = 16384;

// The view rectangle of a W x H picture (ViewX1 = W, ViewY0 = H) and the
// window values derived from it, as the main render derives them.
void SetPictureSize(ExplorationState& s, int width, int height) noexcept;

// The grid that counts picture row y (0 at the top). Its cre are the view's
// own; its one cim is the view's for row y, carried over exactly.
[[nodiscard]] GridLayout PictureRowGrid(const ExplorationState& s, int y) noexcept;

// Rows per band: about `bandPixels` pixels each, at least one row.
[[nodiscard]] int BandRows(int width, int height, int bandPixels) noexcept;

struct PictureHooks {
    // Each band's counts as soon as they are coloured: `rows` rows from
    // `firstRow` down, each row from the left.
    std::function<void(int firstRow, int rows, std::span<const std::int32_t> counts)> bandCounts;
    std::function<void(int rowsDone)> progress;  // after each band
    // Checked between pixels by every thread; once set, the render stops
    // within a pixel per thread. Must outlive the pool's workers.
    const std::atomic<bool>* stop = nullptr;
    int bandPixels = 1 << 16;
};

enum class PictureOutcome : std::uint8_t { Done, Stopped };

// Fills `picture` (its size gives W and H; Format_RGB888 or Format_RGB32)
// with the view of `s`, whose view rectangle and window SetPictureSize has
// set. The colouring's shuffles and factors must already be drawn. `pool`
// may be null: the calling thread then counts alone.
[[nodiscard]] PictureOutcome RenderBigPicture(const ExplorationState& s, ColouringState& c, PaletteSwitches boxes,
                                              WorkerPool* pool, QImage& picture, const PictureHooks& hooks = {});

}  // namespace zorvix
