// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "colouring/shuffles.h"
#include "engine/escape.h"
#include "window_render/gallery_render.h"
#include "window_render/main_render.h"
#include "window_render/surface.h"

namespace zorvix {
namespace {

// Checks where gallery frames lie, what is drawn in them and how they are captioned. The frame
// content is tested by rendering the main view into a host that stores its colours, then rendering
// the gallery from the same state and comparing the pixels. The state carries results from one
// render to the next, so the main render runs first, and FrameIndex is set before each gallery
// render or caption call because it selects the frame.
struct FrameCase {
    std::int32_t index;
    Coord16 x0, x1, y0, y1;
};

TEST(Gallery, FrameGeometry)
{
    // Y0 is the lower edge and Y1 the upper one, as rows count downwards. Frames sit two to a row,
    // 205 columns and 185 rows apart. Index -1 would begin at -205 and end at -5, which in
    // unsigned 16 bits are 65331 and 65531.
    const FrameCase frames[] = {{-1, 65331, 65531, 150, 0}, {0, 0, 200, 150, 0},     {1, 205, 405, 150, 0},
                                {2, 0, 200, 335, 185},      {3, 205, 405, 335, 185}, {4, 0, 200, 520, 370},
                                {5, 205, 405, 520, 370}};
    for (const FrameCase& f : frames) {
        const FrameGeometry g = FrameAt(f.index);
        EXPECT_EQ(g.X0, f.x0) << f.index;
        EXPECT_EQ(g.X1, f.x1) << f.index;
        EXPECT_EQ(g.Y0, f.y0) << f.index;
        EXPECT_EQ(g.Y1, f.y1) << f.index;
    }
    EXPECT_EQ(FrameAt(-1).m, -1);
    EXPECT_EQ(FrameAt(-1).d, 0);
}

// A host that keeps the main view's colours, including column 400 and row 300.
class GridHost final : public MainRenderHost {
public:
    // Indexed as [x][y], with 0 to 400 and 0 to 300 both inclusive.
    Colour grid[401][301] = {};
    void DrawPicker(const ExplorationState&) override {}
    void DrawParameterTexts(const ExplorationState&) override {}
    void SetViewPixel(Coord16 x, Coord16 y, Colour c) override { grid[x][y] = c; }
    PaletteSwitches Palette() override { return {}; }
    bool PumpEvents() override { return false; }
};

class FrameMatchesView : public testing::TestWithParam<std::uint8_t> {};

TEST_P(FrameMatchesView, AtTheViewsEvenColumnsAndRows)
{
    ExplorationState s;
    ResetToDefaults(s);
    s.ColorMode = GetParam();
    s.Pxc = -0.5L;
    s.Pyc = 0.25L;
    s.dP = s.dPy = 0.75L;
    ColouringState c;
    FillColourTables(c);
    EngineRandom random(7);
    auto host = std::make_unique<GridHost>();
    CountSource counts(2);
    RunMainRender(s, c, random, *host, counts);

    QImage picture = NewGalleryPicture();
    for (const std::int32_t index : {0, 1}) {  // a left and a right frame
        s.FrameIndex = index;
        RunGalleryRender(s, c, {}, picture, counts);
        const FrameGeometry g = FrameAt(index);
        for (int k = 0; k <= 200; ++k) {
            for (int l = 0; l <= 150; ++l) {
                const int x = g.X0 + k;
                if (x >= GalleryWidth)
                    continue;  // column 405 lies outside the picture
                // The frame has half the view's resolution and l counts upwards from its lower
                // edge. In frame 0, k = 10 and l = 20 compare picture pixel (10, 130) with view
                // pixel (20, 260).
                ASSERT_EQ(picture.pixel(x, g.Y0 - l), ToQRgb(host->grid[2 * k][300 - 2 * l])) << k << "," << l;
            }
        }
        // The render leaves its position one past the right edge and one above the top. For frame
        // 0 that is 201 and, as Y1 is 0, a row of -1 that wraps to 65535, hence the cast.
        EXPECT_EQ(s.CurX, g.X1 + 1);
        EXPECT_EQ(s.CurY, static_cast<Coord16>(g.Y1 - 1));
    }
    // Half as many pixels cover the same region, so each step is twice as long.
    EXPECT_EQ(s.FrameStepX, s.StepX * 2);
    EXPECT_EQ(s.FrameStepY, s.StepY * 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameMatchesView,
                         testing::Values(std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{4}, std::uint8_t{12}));

TEST(Gallery, TheEmptyPositionDrawsNothingInsideThePicture)
{
    ExplorationState s;
    ResetToDefaults(s);
    s.ColorMode = 10;  // Special 1: never white for counts 1 ... 4
    ColouringState c;
    FillColourTables(c);
    QImage picture = NewGalleryPicture();
    s.FrameIndex = -1;
    CountSource counts(2);
    RunGalleryRender(s, c, {}, picture, counts);
    // A pixel whose wrapped column landed back inside the picture would make the two differ.
    EXPECT_EQ(picture, NewGalleryPicture());
    EXPECT_EQ(s.FrameX0, 65331);
}

TEST(Gallery, CaptionsForTheDefaults)
{
    ExplorationState s;
    ResetToDefaults(s);
    s.FrameIndex = 0;
    const std::vector<CaptionText> captions = FrameCaptions(s, ".");
    const struct {
        int x, y;
        const char* text;
    } expected[] = {{0, 155, "K=2;"},       {30, 155, "Nmax=100;"}, {106, 155, "Xo=0;"},  {156, 155, "Yo=0"},
                    {0, 170, "Pxc=-0.75;"}, {60, 170, " Pyc=0;"},   {130, 170, " dP=1.5"}};
    ASSERT_EQ(captions.size(), 7u);
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(captions[k].x, expected[k].x) << k;
        EXPECT_EQ(captions[k].y, expected[k].y) << k;
        EXPECT_EQ(captions[k].text.toStdString(), expected[k].text) << k;
    }
    s.FrameIndex = 5;
    s.Pxc = -0.743643887037L;
    const std::vector<CaptionText> last = FrameCaptions(s, ",");
    // The captions move with their frame: "Pxc" sits at (0, 170) for frame 0, whose lower edge is
    // 150, and at (205, 540) for frame 5, whose edge is 520.
    EXPECT_EQ(QPoint(last[4].x, last[4].y), QPoint(205, 540));
    // The value is cut to three decimals by rounding and takes the separator passed in.
    EXPECT_EQ(last[4].text.toStdString(), "Pxc=-0,744;");
    s.FrameIndex = -1;
    EXPECT_EQ(FrameCaptions(s, ".")[3].x, -49) << "the empty position's Yo= text starts left of the picture";
}

TEST(Gallery, CaptionStripIsWipedAndWritten)
{
    ExplorationState s;
    ResetToDefaults(s);
    s.FrameIndex = 3;
    QImage picture = NewGalleryPicture();
    // Red makes wiped pixels, which turn white, distinguishable from untouched ones.
    picture.fill(Qt::red);
    DrawFrameCaptions(picture, s, QFont(), ".");
    // Frame 3 has its lower edge at 335; the strip covers rows 337 to 369, so this is its bottom
    // right pixel.
    EXPECT_EQ(picture.pixel(404, 337 + 32), qRgb(255, 255, 255)) << "the strip reaches the picture's last column";
    EXPECT_EQ(picture.pixel(205, 336), qRgb(255, 0, 0)) << "the row above the strip is untouched";
    EXPECT_EQ(picture.pixel(205, 370), qRgb(255, 0, 0)) << "the row below the strip is untouched";
    int dark = 0;
    // Counts dark pixels instead of comparing glyphs, as their exact shapes depend on the font.
    for (int y = 340; y < 368; ++y)
        for (int x = 205; x < 300; ++x)
            dark += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20) << "the captions are written in black";
}

}  // namespace
}  // namespace zorvix
