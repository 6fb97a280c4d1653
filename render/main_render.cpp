#include "render/main_render.h"

#include "colouring/shuffles.h"
#include "engine/escape.h"

namespace zorvix {
namespace {

// Above this limit the window's events run after every pixel.
constexpr std::int32_t PumpAbove = 100;

// One pixel of the column whose real part is cre; false once the program is terminating.
bool RenderPixel(ExplorationState& s, ColouringState& c, MainRenderHost& host, Extended cre)
{
    const Extended cim = PixelToPlane(s.CurY, s.ViewY0, s.StepY, s.Ymin);
    const std::int32_t count = EscapeCount(s, cre, cim);
    host.SetViewPixel(s.CurX, s.CurY, PixelColor(s, c, host.Palette(), count));
    return !(s.Nmax > PumpAbove && host.PumpEvents());
}

// False once the program is terminating.
bool RenderColumn(ExplorationState& s, ColouringState& c, MainRenderHost& host)
{
    const Extended cre = PixelToPlane(s.CurX, s.ViewX0, s.StepX, s.Xmin);
    std::int32_t rows = std::int32_t{s.ViewY0} - std::int32_t{s.ViewY1} + 1;
    s.CurY = s.ViewY0;
    for (; rows > 0; --rows) {
        if (!RenderPixel(s, c, host, cre))
            return false;
        --s.CurY;
    }
    return true;
}

void RenderPixels(ExplorationState& s, ColouringState& c, MainRenderHost& host)
{
    std::int32_t columns = std::int32_t{s.ViewX1} - std::int32_t{s.ViewX0} + 1;
    s.CurX = s.ViewX0;
    for (; columns > 0; --columns) {
        if (!RenderColumn(s, c, host))
            return;
        ++s.CurX;
    }
}

}  // namespace

void RunMainRender(ExplorationState& s, ColouringState& c, RandomSource& random, MainRenderHost& host)
{
    ComputeMainWindow(s);
    DrawShuffles(s, c, random);
    host.DrawPicker(s);
    host.DrawParameterTexts(s);
    DrawRandomFactors(c, random);
    s.RenderDone = 0;
    RenderPixels(s, c, host);
    s.RenderDone = 1;
}

}  // namespace zorvix
