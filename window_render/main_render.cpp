// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/main_render.h"

#include "colouring/shuffles.h"
#include "engine/escape.h"

namespace zorvix {
namespace {

// Above this limit the window's events run after every pixel.
constexpr std::int32_t PumpAbove = 100;

// The loop's private values: the remaining counts, the column's cre and the
// render's own count grid. Everything else is read from the state at its use.
struct PixelLoop {
    ExplorationState& s;
    ColouringState& c;
    MainRenderHost& host;
    CountSource& counts;
    std::shared_ptr<CountGrid> grid{};
    std::int32_t columns = 0;  // left, the one in hand included
    std::int32_t rows = 0;     // left in the column in hand, the pixel in hand included
    Extended cre = 0;
    bool displaced = false;  // a handler run by the pump has moved CurX/CurY

    // False once the render is to stop: the program is terminating, or none
    // of the pixels still to do can land on the view.
    bool Pixel()
    {
        const Extended cim = PixelToPlane(s.CurY, s.ViewY0, s.StepY, s.Ymin);
        const std::int32_t count = counts.MainViewCount(grid, s, cre, cim);
        host.SetViewPixel(s.CurX, s.CurY, PixelColour(ColourSettingsOf(s), c, host.Palette(), count));
        if (!(s.Nmax > PumpAbove))
            return true;
        const Coord16 x = s.CurX, y = s.CurY;
        if (host.PumpEvents())
            return false;
        displaced = displaced || s.CurX != x || s.CurY != y;
        if (displaced && !RestCanLandOnView(s, rows - 1, columns - 1)) {
            SkipRest();
            return false;
        }
        return true;
    }

    // Leaves CurX/CurY where doing the rest would have left them.
    void SkipRest() const
    {
        const std::int32_t rowsPerColumn = std::int32_t{s.ViewY0} - std::int32_t{s.ViewY1} + 1;
        s.CurY = static_cast<Coord16>(columns > 1 ? s.ViewY0 - rowsPerColumn : s.CurY - rows);
        s.CurX = static_cast<Coord16>(s.CurX + columns);
    }

    bool Column()
    {
        cre = PixelToPlane(s.CurX, s.ViewX0, s.StepX, s.Xmin);
        rows = std::int32_t{s.ViewY0} - std::int32_t{s.ViewY1} + 1;
        s.CurY = s.ViewY0;
        for (; rows > 0; --rows) {
            if (!Pixel())
                return false;
            --s.CurY;
        }
        return true;
    }

    void Run()
    {
        columns = std::int32_t{s.ViewX1} - std::int32_t{s.ViewX0} + 1;
        s.CurX = s.ViewX0;
        for (; columns > 0; --columns) {
            if (!Column())
                return;
            ++s.CurX;
        }
    }
};

// Whether any of `count` positions p+1, p+2, ... (modulo 65536) lies below `limit`.
bool AnyAfterBelow(Coord16 p, std::int32_t count, std::int32_t limit) noexcept
{
    if (count <= 0)
        return false;
    const std::int32_t first = (std::int32_t{p} + 1) & 0xFFFF;
    return first < limit || first + count - 1 > 0xFFFF;
}

// Whether any of `count` positions p-1, p-2, ... (modulo 65536) lies below `limit`.
bool AnyBeforeBelow(Coord16 p, std::int32_t count, std::int32_t limit) noexcept
{
    if (count <= 0)
        return false;
    const std::int32_t first = (std::int32_t{p} - 1) & 0xFFFF;
    return first < limit || first - (count - 1) < limit;
}

}  // namespace

bool RestCanLandOnView(const ExplorationState& s, std::int32_t rowsLeft, std::int32_t columnsLeft) noexcept
{
    const bool restOfColumn = s.CurX < ViewWidth && AnyBeforeBelow(s.CurY, rowsLeft, ViewHeight);
    const std::int32_t rowsPerColumn = std::int32_t{s.ViewY0} - std::int32_t{s.ViewY1} + 1;
    const bool columnRows = AnyBeforeBelow(static_cast<Coord16>(s.ViewY0 + 1), rowsPerColumn, ViewHeight);
    return restOfColumn || (columnRows && AnyAfterBelow(s.CurX, columnsLeft, ViewWidth));
}

void RunMainRender(ExplorationState& s, ColouringState& c, RandomSource& random, MainRenderHost& host,
                   CountSource& counts)
{
    ComputeMainWindow(s);
    DrawShuffles(s.Nmax, c, random);
    host.DrawPicker(s);
    host.DrawParameterTexts(s);
    DrawRandomFactors(c, random);
    s.RenderDone = 0;
    PixelLoop{s, c, host, counts}.Run();
    s.RenderDone = 1;
}

}  // namespace zorvix
