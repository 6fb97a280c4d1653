// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main view at any size: a W x H picture of the region of the plane the
// window's 400 x 300 view shows, its pixels mapped exactly as the view's are
// with the view rectangle widened to W x H. At 400 x 300 every cre and cim,
// and so every count and colour, is the window's, bit for bit.
//
// The window keeps pixel positions in 16 bits; a picture's sides go up to a
// million pixels, so its positions are 32-bit and enter the same expressions:
// (x - 0) * StepX + Xmin and (y - H) * StepY + Ymin, with StepX = 2 dP / W and
// StepY = 2 dPy / (0 - H). Each difference is an integer converted exactly.

#include <cstdint>

#include "engine/view.h"

namespace zorvix {

inline constexpr std::int32_t MaxPictureSide = 1'000'000;

struct PictureView {
    KernelInputs inputs;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Extended stepX = 0;
    Extended stepY = 0;  // negative: rows run upwards from the bottom one
    Extended xmin = 0;
    Extended ymin = 0;

    [[nodiscard]] Extended Cre(std::int32_t x) const noexcept { return static_cast<Extended>(x) * stepX + xmin; }
    [[nodiscard]] Extended Cim(std::int32_t y) const noexcept
    {
        return static_cast<Extended>(y - height) * stepY + ymin;
    }
};

// The W x H picture of the view.
[[nodiscard]] PictureView PictureViewOf(const View& s, std::int32_t width, std::int32_t height) noexcept;

// Whether 80-bit numbers give each of the picture's columns an re of its
// own and each of its rows an im of its own: where zorvix-render's auto
// arithmetic leaves x87.
[[nodiscard]] bool EveryPixelItsOwnPoint(const PictureView& view) noexcept;

// Rows per band: about `bandPixels` pixels each, at least one row.
[[nodiscard]] std::int32_t BandRows(std::int32_t width, std::int32_t height, std::int32_t bandPixels) noexcept;

}  // namespace zorvix
