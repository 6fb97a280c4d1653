// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/location_command.h"

#include <charconv>

#include "colouring/colour_draws.h"
#include "colouring/colour_modes.h"
#include "picture/picture_view.h"

namespace zorvix {
namespace {

// The shortest text that from_chars, which zorvix-render reads reals with,
// turns back into the same value.
std::string Shortest(Extended value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

std::string Pair(Extended a, Extended b)
{
    return Shortest(a) + "," + Shortest(b);
}

}  // namespace

std::string LocationCommand(const ExplorationState& s, const ColouringState& c, PaletteSwitches boxes)
{
    std::string line =
        "zorvix-render --kind " + std::to_string(s.FractalKind) + " --centre " + Pair(s.Pxc, s.Pyc) + " --half-width "
        + Shortest(s.dP) + " --half-height " + Shortest(s.dPy) + " --z0 " + Pair(s.Xo, s.Yo) + " --nmax "
        + std::to_string(s.Nmax) + " --mode " + std::to_string(s.ColorMode) + " --rgb " + (boxes.red ? "1," : "0,")
        + (boxes.green ? "1," : "0,") + (boxes.blue ? "1" : "0") + " --spread " + std::to_string(s.ColorSpread);
    if (DrawsRandomColours(s.ColorMode))
        line += " --colour-draws " + ColourDrawsText(c);
    if (!EveryPixelItsOwnPoint(PictureViewOf(s, 400, 300)))
        line += " --arithmetic x87";
    return line + " view.png";
}

}  // namespace zorvix
