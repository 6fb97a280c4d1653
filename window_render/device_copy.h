// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture's copy at a screen's own resolution, for screens whose device
// pixel ratio is not 1.
//
// The picture itself stays at its logical size, pixel for pixel as it has
// always been drawn: it is what is saved, copied and compared. The copy is
// only what the screen shows: the picture's pixels scaled up without
// smoothing, each a sharp block of device pixels, and its strokes (text and
// shapes) drawn over them again at full resolution.

#include <QImage>
#include <QRect>
#include <functional>
#include <utility>
#include <vector>

namespace zorvix {

class DeviceCopy {
public:
    // Draws on an image in logical coordinates, whatever its device pixel ratio.
    using Stroke = std::function<void(QImage&)>;

    // Follows the screen's ratio: at 1 there is no copy; at any other ratio
    // the copy is built afresh (the picture scaled up, then the latest stroke
    // under each key drawn again) unless it is already at that ratio.
    void SetRatio(const QImage& picture, qreal ratio);

    // Whether there is a copy, that is, whether the ratio is not 1.
    [[nodiscard]] bool IsActive() const noexcept { return !m_copy.isNull(); }
    // Null while there is no copy.
    [[nodiscard]] const QImage& Image() const noexcept { return m_copy; }

    // The picture's pixels in `area` (logical) were written directly: the copy
    // takes them, scaled up.
    void TakePixels(const QImage& picture, QRect area);

    // Draws `stroke` on the picture and on the copy, and keeps it under `key`
    // in place of the one before, to draw it again at another ratio.
    void Draw(QImage& picture, int key, Stroke stroke);

    // The whole picture was drawn over: the copy takes its pixels, and the
    // strokes kept so far are forgotten.
    void TakeWholePicture(const QImage& picture);

private:
    QImage m_copy;
    // In drawing order; each key at most once, as the picture may be drawn
    // over many times.
    std::vector<std::pair<int, Stroke>> m_strokes;
};

}  // namespace zorvix
