// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/pixel_colour.h"

#include <cmath>

namespace zorvix {
namespace {

// Bands whose index runs past a table (Special 2 and 4, Random 3 at Nmax 100 and
// 133, and the random modes once Nmax has grown since the band widths were
// taken) wrap around, so the bands go on through the table's cycle and no read
// ever leaves the table.
template <typename T, std::size_t N>
T Cyclic(const std::array<T, N>& table, std::int32_t index) noexcept
{
    return table[static_cast<std::size_t>(index) % N];
}

std::int64_t Round(Extended x) noexcept
{
    return std::llrint(x);
}  // to nearest, ties to even

Colour ColoursMode(const ColourSettings& s, ColouringState& c, PaletteSwitches boxes, std::int32_t i) noexcept
{
    const Extended t = static_cast<Extended>(i) / static_cast<Extended>(s.nmax) * static_cast<Extended>(s.spread + 20)
                       + 235 - static_cast<Extended>(s.spread);
    c.ColourIndex = static_cast<std::uint16_t>(Round(t));  // modulo 65536
    c.UseRed = boxes.red;
    c.UseGreen = boxes.green;
    c.UseBlue = boxes.blue;
    const std::int32_t index = c.ColourIndex;
    return ComposeColour(10 * index * c.UseRed, index * c.UseGreen, (index / 10) * c.UseBlue);
}

// round(k * i / D), the product formed as an integer (64 bits: zorvix-render's
// limit goes up to 2^31 - 1), the quotient in extended.
Extended Ramp(std::int32_t k, std::int32_t i, std::int32_t d) noexcept
{
    return static_cast<Extended>(std::int64_t{k} * i) / static_cast<Extended>(d);
}

Colour RampMode(std::uint8_t mode, std::int32_t i, std::int32_t n) noexcept
{
    const std::int32_t d = n - 1;
    if (mode == ModeRGB)
        return ComposeColour(Round(Ramp(5100, i, d)), Round(Ramp(2550, i, d)), Round(Ramp(255, i, d) * 0.1L));
    const std::int64_t a = Round(Ramp(2040, i, d));
    const std::int64_t b = Round(Ramp(2040, i, d) * 0.1L);
    switch (mode) {
    case ModeRG: return ComposeColour(a, b, 0);
    case ModeRB: return ComposeColour(a, 0, b);
    case ModeGB: return ComposeColour(0, a, b);
    default: return ComposeColour(a, a, a);  // Gray
    }
}

Colour Special1(ColouringState& c, std::int32_t i) noexcept
{
    static constexpr std::array<Colour, 5> cycle = {colours::White, colours::Olive, colours::Yellow, colours::Red,
                                                    colours::Grey};
    c.SpecialColour = static_cast<std::int32_t>(cycle[static_cast<std::size_t>(i % 5)]);
    return static_cast<Colour>(c.SpecialColour);
}

Colour Special3(const ColouringState& c, std::int32_t i) noexcept
{
    const auto component = [i](const Real48& factor) { return Round(factor.value() * 255 * static_cast<Extended>(i)); };
    return ComposeColour(component(c.RandomRed), component(c.RandomGreen), component(c.RandomBlue));
}

}  // namespace

ColourSettings ColourSettingsOf(const ExplorationState& s) noexcept
{
    return {s.ColorMode, s.ColorSpread, s.Nmax};
}

Colour PixelColour(const ColourSettings& s, ColouringState& c, PaletteSwitches boxes, std::int32_t i) noexcept
{
    const std::int32_t n = s.nmax;
    if (i >= n || i < 0)  // a count below 0 marks a point no arithmetic could decide
        return colours::Black;
    switch (s.mode) {
    case ModeColours: return ColoursMode(s, c, boxes, i);
    case ModeRandom1: return c.BasicColours[static_cast<std::size_t>(Cyclic(c.Shuffle15, i / c.Band15Width))];
    case ModeRandom2: return c.AltColours[static_cast<std::size_t>(Cyclic(c.Shuffle15, i / c.Band15Width))];
    case ModeRandom3: return c.DoubleColours[static_cast<std::size_t>(Cyclic(c.Shuffle30, i / c.Band30Width))];
    case ModeRG:
    case ModeRB:
    case ModeGB:
    case ModeRGB:
    case ModeGray: return RampMode(s.mode, i, n);
    case ModeSpecial1: return Special1(c, i);
    case ModeSpecial2: return Cyclic(c.BasicColours, i / (n / 28 + 1));
    case ModeSpecial3: return Special3(c, i);
    case ModeSpecial4: return Cyclic(c.DoubleColours, i / (n / 112 + 1));
    default: return colours::Black;
    }
}

}  // namespace zorvix
