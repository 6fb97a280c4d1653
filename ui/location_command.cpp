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
    // to_chars writes no terminating zero, so the string is built from the two pointers text and
    // end. Text that did not fit in the 64 characters would come back as "nan".
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

std::string Pair(Extended a, Extended b)
{
    return Shortest(a) + "," + Shortest(b);
}

}  // namespace

std::string LocationCommand(const ExplorationState& s, const ColouringState& c, PaletteSwitches boxes,
                            const DeepView* deep)
{
    // The state holds the centre and half sizes as 80-bit numbers, which cannot tell neighbouring
    // pixels of a deep view apart, so there all four are taken from the deep view.
    const std::string view = deep != nullptr
                                 ? " --centre " + deep->re.Canonical() + "," + deep->im.Canonical() + " --half-width "
                                       + deep->halfWidth.Canonical() + " --half-height " + deep->halfHeight.Canonical()
                                 : " --centre " + Pair(s.Pxc, s.Pyc) + " --half-width " + Shortest(s.dP)
                                       + " --half-height " + Shortest(s.dPy);
    // Certified counts take z0 as written: its exact value, not its shortest text.
    const std::string z0 = deep != nullptr
                               ? ExactDecimal::Of(s.Xo).Canonical() + "," + ExactDecimal::Of(s.Yo).Canonical()
                               : Pair(s.Xo, s.Yo);
    // The switches become three comma-separated digits in the order red, green, blue: red and
    // green ticked without blue gives "--rgb 1,1,0".
    std::string line = "zorvix-render --kind " + std::to_string(s.FractalKind) + view + " --z0 " + z0 + " --nmax "
                       + std::to_string(s.Nmax) + " --mode " + std::to_string(s.ColorMode) + " --rgb "
                       + (boxes.red ? "1," : "0,") + (boxes.green ? "1," : "0,") + (boxes.blue ? "1" : "0")
                       + " --spread " + std::to_string(s.ColorSpread);
    if (DrawsRandomColours(s.ColorMode))
        line += " --colour-draws " + ColourDrawsText(c);
    // A deep view decides the arithmetic by itself. Without one, x87 is named only when two pixels
    // of the 400 x 300 view would share a point; otherwise no --arithmetic option is written.
    if (deep != nullptr)
        line += " --arithmetic certified";
    else if (!EveryPixelItsOwnPoint(PictureViewOf(s, 400, 300)))
        line += " --arithmetic x87";
    return line + " view.png";
}

}  // namespace zorvix
