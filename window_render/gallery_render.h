// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame gallery: a 405 x 555 picture holding up to six thumbnails of the
// main view, at half its resolution, each with two caption lines.

#include <QFont>
#include <QImage>
#include <string>
#include <vector>

#include "colouring/pixel_colour.h"
#include "engine/exploration_state.h"
#include "window_render/count_source.h"

namespace zorvix {

inline constexpr int GalleryWidth = 405;
inline constexpr int GalleryHeight = 555;

// Where frame `index` (selector value - 2, -1 ... 5) lies. m takes the sign of
// the index and d is truncated toward zero; the columns wrap modulo 65536, so
// index -1 lies at columns 65331 ... 65531, wholly outside the picture.
// Frames stand in two columns and three rows, each frame X1 - X0 = 200 pixels
// wide and Y0 - Y1 = 150 high, with a strip for its two caption lines below.
inline constexpr int FrameColumnPitch = 205;  // from one frame column's left edge to the next
inline constexpr int FrameRowPitch = 185;     // from one frame row's top edge to the next
inline constexpr int FrameSpanX = 200;
inline constexpr int FrameSpanY = 150;

struct FrameGeometry {
    std::int32_t m;
    std::int32_t d;
    Coord16 X0, X1;  // left and right column
    Coord16 Y0, Y1;  // bottom and top row
};
[[nodiscard]] FrameGeometry FrameAt(std::int32_t frameIndex) noexcept;

// The frame's top-left corner on the picture, not wrapped: frame -1's lies
// to the left of it.
[[nodiscard]] QPoint FrameTopLeft(const FrameGeometry& g) noexcept;

// The frame's pixels on the picture, not wrapped: frame -1's lie off it.
[[nodiscard]] QRect FrameArea(const FrameGeometry& g) noexcept;

// The strip below the frame that its caption lines are written on.
[[nodiscard]] QRect FrameCaptionStrip(const FrameGeometry& g) noexcept;

// A white 405 x 555 picture, 24 bits per pixel.
[[nodiscard]] QImage NewGalleryPicture();

// Whitens the whole picture.
void WhitenGallery(QImage& picture);

// Renders the state into the frame given by FrameIndex with the shuffles,
// band widths and factors of the last main render. Writes the frame rectangle,
// Xmin, Ymin, FrameStepX, FrameStepY and leaves CurX/CurY one past the frame.
// Lets no events run. The counts come from `counts`, all of them worked out
// before the first pixel is set.
void RunGalleryRender(ExplorationState& s, ColouringState& c, PaletteSwitches boxes, QImage& picture,
                      CountSource& counts);

// The seven caption texts of a frame, in drawing order, with their top-left points.
struct CaptionText {
    int x, y;
    QString text;
};
[[nodiscard]] std::vector<CaptionText> FrameCaptions(const ExplorationState& s, const std::string& separator);

// Wipes the frame's caption strip white, then writes its captions in black on white.
void DrawFrameCaptions(QImage& picture, const ExplorationState& s, const QFont& font, const std::string& separator);

}  // namespace zorvix
