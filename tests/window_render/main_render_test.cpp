// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "colouring/shuffles.h"
#include "engine/escape.h"
#include "window_render/gallery_render.h"
#include "window_render/main_render.h"
#include "window_render/window_surface.h"

namespace zorvix {
namespace {

// A generator that logs every draw into a shared log.
class LoggingRandom final : public RandomSource {
public:
    explicit LoggingRandom(std::vector<std::string>& log) : m_log(log) {}
    std::int32_t NextInt(std::int32_t n) override
    {
        m_log.push_back("int");
        // Half of n lies in 0 to n - 1 for a positive n, and with the fixed 0.25 below it makes
        // the draws repeatable. The log keeps the order of the draws, not their arguments.
        return n / 2;
    }
    Extended NextReal() override
    {
        m_log.push_back("real");
        return 0.25L;
    }

private:
    std::vector<std::string>& m_log;
};

struct Pixel {
    Coord16 x, y;
    Colour c;
};

// Records what the render does; `onPump` runs inside the n-th pump.
class RecordingHost final : public MainRenderHost {
public:
    explicit RecordingHost(std::vector<std::string>& log) : m_log(log) {}
    std::vector<Pixel> pixels;
    int pumps = 0;
    bool renderDoneSeenSet = false;
    const ExplorationState* state = nullptr;
    std::function<bool(int pump)> onPump;  // returns "terminating"

    void DrawPicker(const ExplorationState& s) override
    {
        m_log.push_back("picker Xmin=" + std::to_string(double(s.Xmin)));
    }
    void DrawParameterTexts(const ExplorationState&) override { m_log.push_back("texts"); }
    void SetViewPixel(Coord16 x, Coord16 y, Colour c) override
    {
        // Checked at each pixel, so a flag raised even once during the loop is caught, though it
        // is 1 again when the render returns.
        if (state && state->RenderDone)
            renderDoneSeenSet = true;
        pixels.push_back({x, y, c});
    }
    PaletteSwitches Palette() override { return {}; }
    bool PumpEvents() override
    {
        ++pumps;
        return onPump ? onPump(pumps) : false;
    }

private:
    std::vector<std::string>& m_log;
};

struct Fixture {
    // Declared before `random` and `host`, which keep references to it: members are initialised in
    // this order. The host also points at `s`, so a copied Fixture would still refer to the first
    // one's log and state.
    std::vector<std::string> log;
    ExplorationState s;
    ColouringState c;
    LoggingRandom random{log};
    RecordingHost host{log};
    CountSource counts{2};
    Fixture()
    {
        ResetToDefaults(s);
        FillColourTables(c);
        s.Pxc = 0.25L;  // the render must recompute the window from the centre
        host.state = &s;
    }
    void Render() { RunMainRender(s, c, random, host, counts); }
};

TEST(MainRender, StepsRunInTheirOrder)
{
    Fixture f;
    f.Render();
    // Parentheses, not braces: this makes ShuffleDrawsPerRender copies of "int". The picker line
    // also proves that Xmin was worked out before the picker was drawn: the centre 0.25 less 1.5
    // gives -1.25.
    std::vector<std::string> expected(ShuffleDrawsPerRender, "int");
    expected.push_back("picker Xmin=" + std::to_string(double(0.25L - 1.5L)));
    expected.push_back("texts");
    expected.insert(expected.end(), FactorDrawsPerRender, "real");
    EXPECT_EQ(f.log, expected);
    EXPECT_EQ(f.s.RenderDone, 1);
    EXPECT_FALSE(f.host.renderDoneSeenSet) << "RenderDone is 0 during the pixel loop";
}

TEST(MainRender, VisitsColumnsFromTheLeftAndRowsFromTheBottom)
{
    Fixture f;
    f.Render();
    // 401 columns of 301 rows are 120701 pixels, kept in the order they were set. Index 300 is
    // therefore the last pixel of column 0, at row 0, and index 301 starts column 1 at row 300
    // again.
    ASSERT_EQ(f.host.pixels.size(), 401u * 301u);
    EXPECT_EQ(f.host.pixels.front().x, 0);
    EXPECT_EQ(f.host.pixels.front().y, 300);
    EXPECT_EQ(f.host.pixels[300].y, 0);
    EXPECT_EQ(f.host.pixels[301].x, 1);
    EXPECT_EQ(f.host.pixels[301].y, 300);
    EXPECT_EQ(f.host.pixels.back().x, 400);
    EXPECT_EQ(f.host.pixels.back().y, 0);
    EXPECT_EQ(f.s.CurX, 401);
    EXPECT_EQ(f.s.CurY, 65535) << "the row position wraps";
    EXPECT_EQ(f.host.pumps, 0) << "at Nmax 100 no events run";
}

TEST(MainRender, ColoursEveryPixelFromItsEscapeCount)
{
    Fixture f;
    f.Render();
    // A copy, so that working the colours out again leaves the fixture's own state alone. The
    // empty palette switches passed below match those RecordingHost returns.
    ColouringState c = f.c;
    for (const Pixel& p : f.host.pixels) {
        const PlanePoint point = PixelToPoint(p.x, p.y, MainViewMapping(f.s));
        ASSERT_EQ(p.c, PixelColour(ColourSettingsOf(f.s), c, {}, EscapeCount(KernelInputsOf(f.s), point.re, point.im)))
            << p.x << "," << p.y;
    }
}

TEST(MainRender, AboveALimitOf100EventsRunAfterEveryPixel)
{
    Fixture f;
    f.s.Nmax = 133;
    f.Render();
    EXPECT_EQ(f.host.pumps, 401 * 301);
}

TEST(MainRender, ALimitChangedDuringTheRenderAppliesFromTheNextPixel)
{
    Fixture f;
    f.s.Nmax = 133;
    f.host.onPump = [&f](int) {
        f.s.Nmax = 100;  // the pump test itself reads the new value
        return false;
    };
    f.Render();
    EXPECT_EQ(f.host.pumps, 1);
    EXPECT_EQ(f.host.pixels.size(), 401u * 301u);
}

TEST(MainRender, TerminatingEndsTheRenderAfterThePixelInHand)
{
    Fixture f;
    f.s.Nmax = 133;
    f.host.onPump = [](int pump) { return pump == 5; };
    f.Render();
    // A pixel is set before its pump, so the fifth pump ends the loop with five pixels. RenderDone
    // is set on this early way out as well.
    EXPECT_EQ(f.host.pixels.size(), 5u);
    EXPECT_EQ(f.s.RenderDone, 1);
}

TEST(MainRender, AfterANestedRenderNothingMoreIsCountedOrSet)
{
    Fixture f;
    f.s.Nmax = 133;
    std::size_t nestedEnd = 0;
    f.host.onPump = [&f, &nestedEnd](int pump) {
        // Only the first pump starts a render. The nested one pumps after its own pixels too, so
        // without this test it would nest without end.
        if (pump == 1) {
            f.s.Xo = 0.5L;
            RunMainRender(f.s, f.c, f.random, f.host, f.counts);
            nestedEnd = f.host.pixels.size();
            EXPECT_EQ(f.s.RenderDone, 1) << "the nested render leaves RenderDone set";
        }
        return false;
    };
    f.Render();
    // One outer pixel and a whole nested render make 120702. The nested render leaves the shared
    // column at 401, and the outer loop's 401 column steps take it to 802.
    ASSERT_EQ(nestedEnd, 1u + 401u * 301u);
    EXPECT_EQ(f.host.pixels.size(), nestedEnd) << "every pixel left would fall outside the view";
    EXPECT_EQ(f.s.CurX, 802) << "the position is where the rest of the loop would have left it";
    EXPECT_EQ(f.s.CurY, 65535);
    EXPECT_EQ(f.s.RenderDone, 1);
}

TEST(MainRender, AfterALeftFrameTheRestOfTheRenderLandsOnTheViewFromColumn202)
{
    Fixture f;
    f.s.Nmax = 133;
    QImage picture = NewGalleryPicture();
    f.host.onPump = [&f, &picture](int pump) {
        if (pump == 1) {
            f.s.FrameIndex = 0;
            RunGalleryRender(f.s, f.c, {}, picture, f.counts);
        }
        return false;
    };
    f.Render();
    // The rest of column 0 goes to column 201 above the top of the view; the
    // columns from 202 on come with their own cre, up to the last visible one.
    ASSERT_EQ(f.host.pixels.size(), 1u + 300u + 198u * 301u);
    const Pixel& restOfColumn = f.host.pixels[1];
    EXPECT_EQ(restOfColumn.x, 201);
    EXPECT_EQ(restOfColumn.y, 65534);
    ColouringState c = f.c;
    for (std::size_t k = 301; k < f.host.pixels.size(); ++k) {
        const Pixel& p = f.host.pixels[k];
        ASSERT_GE(p.x, 202);
        const PlanePoint point = PixelToPoint(p.x, p.y, MainViewMapping(f.s));
        ASSERT_EQ(p.c, PixelColour(ColourSettingsOf(f.s), c, {}, EscapeCount(KernelInputsOf(f.s), point.re, point.im)))
            << p.x << "," << p.y;
    }
    EXPECT_EQ(f.host.pixels.back().x, 399);
    EXPECT_EQ(f.host.pixels.back().y, 0);
    // The frame left the column at 201 and the outer loop still makes its 401 steps from there:
    // 201 + 401 = 602, though columns from 400 on are not sent to the host.
    EXPECT_EQ(f.s.CurX, 602);
    EXPECT_EQ(f.s.CurY, 65535);
}

struct RestCase {
    const char* name;
    Coord16 x, y;
    // Rows still to come in the column in hand, then whole columns after it. The position is
    // stepped before a pixel is set, so row 184 with 5 rows left means rows 183 to 179.
    std::int32_t rowsLeft, columnsLeft;
    bool lands;
};

TEST(MainRender, WhetherTheRestCanLandOnTheView)
{
    ExplorationState s;
    ResetToDefaults(s);
    // The edge cases fix the wrap at 65536: from row 65535, 65235 steps down reach row 300, just
    // outside the 300-row view, and one more reaches 299. From column 65530, six steps reach
    // column 0 and five stop at 65535.
    const RestCase cases[] = {
        {"after a nested main render", 401, 65535, 299, 399, false},
        {"after a right-hand frame", 406, 65535, 299, 399, false},
        {"after a right-hand frame of the second row", 406, 184, 299, 399, false},
        {"after a left frame: columns 202 on", 201, 65535, 299, 10, true},
        {"after a left frame with no column left", 201, 65535, 299, 0, false},
        {"after a left frame of the second row: the rest of column 201", 201, 184, 5, 0, true},
        {"the rows wrap through 0 into the view", 201, 3, 10, 0, true},
        {"the rows end just above the view", 201, 65535, 65235, 0, false},
        {"the rows wrap round to row 299", 201, 65535, 65236, 0, true},
        {"the columns wrap round to column 0", 65530, 65535, 0, 6, true},
        {"the columns end just before wrapping", 65530, 65535, 0, 5, false},
        {"nothing left", 100, 100, 0, 0, false},
    };
    for (const RestCase& c : cases) {
        s.CurX = c.x;
        s.CurY = c.y;
        EXPECT_EQ(RestCanLandOnView(s, c.rowsLeft, c.columnsLeft), c.lands) << c.name;
    }
}

TEST(WindowSurface, PickerBoxesAndParameterTexts)
{
    ExplorationState s;
    ResetToDefaults(s);
    EXPECT_EQ(PickerDiscBox(s), QRect(440, 350, 100, 100));
    EXPECT_EQ(StartValueDotBox(s), QRect(488, 398, 4, 4));
    // 0.02 is one pixel of the disc, whose centre is (490, 400), and Yo grows upwards: 49 steps
    // right and 30 down give (539, 430), and the 4 by 4 dot starts two pixels before that.
    s.Xo = 49 * 0.02L;
    s.Yo = -30 * 0.02L;
    EXPECT_EQ(StartValueDotBox(s), QRect(537, 428, 4, 4)) << "the dot sits around the press at (539, 430)";

    ResetToDefaults(s);
    const std::vector<ParameterText> texts = ParameterTexts(s, ".");
    const char* expected[] = {" Xo = 0", " Yo = 0", " Pxc = -0.75", " Pyc = 0", " d P = 1.5"};
    ASSERT_EQ(texts.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(texts[k].text.toStdString(), expected[k]);
    EXPECT_EQ(texts[0].blank.size(), 17);
    EXPECT_EQ(texts[2].blank.size(), 27);
    EXPECT_EQ(texts[4].blank.size(), 25);
    EXPECT_EQ(QPoint(texts[4].x, texts[4].y), QPoint(56, 520));

    // 1.5 / 512 is 0.0029296875, which rounds to 0.00293 at five decimals; the 1.5 above shows
    // that trailing zeros are dropped.
    s.dP = 1.5L / 512;
    EXPECT_EQ(ParameterTexts(s, ",")[4].text.toStdString(), " d P = 0,00293");
}

}  // namespace
}  // namespace zorvix
