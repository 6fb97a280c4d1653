// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colourings for prints, read from where an escaping orbit ends rather than
// from its count alone: a continuous count, so that the bands of equal counts
// blend into one another, and shading by the distance to the set. None of
// them changes a count. Pixels that never escape keep their mode's colour.

#include <cmath>
#include <optional>

#include "colouring/count_histogram.h"
#include "colouring/gradient.h"
#include "engine/orbit_measures.h"

namespace zorvix {

// The brightness a pixel `pixel` plane units wide keeps: 0 at the set, 1 from
// two pixels away, sqrt(distance / 2 pixels) in between.
[[nodiscard]] double DistanceShade(double distance, double pixel) noexcept;

// What the print colourings do. `palette` is the gradient, a palette file's
// colours; without it a continuous count mixes its mode's colours of the
// counts on either side.
struct PrintColouring {
    bool smooth = false;    // colour the continuous count, not the count
    bool distance = false;  // shade by the distance estimate
    std::optional<Gradient> palette;
    double paletteOffset = 0;   // the palette position of count 0
    double paletteDensity = 1;  // palette colours per count
    // With it, the palette is spread over the picture's escaping pixels:
    // a count's position is its share below, times the palette's colours
    // and the density.
    const CountHistogram* histogram = nullptr;
    // Each pixel the average, in linear light, of samples x samples points
    // inside it; with `adaptive`, only where its colour differs from a
    // neighbour's.
    std::int32_t samples = 1;
    bool adaptive = false;

    // Whether the colour needs the orbit's end, not the count alone.
    [[nodiscard]] bool ReadsOrbit() const noexcept { return smooth || distance; }
    [[nodiscard]] bool Any() const noexcept { return ReadsOrbit() || palette.has_value(); }
    // The palette's colour for a count or continuous count.
    [[nodiscard]] Colour PaletteColour(double count) const noexcept { return palette->At(PalettePosition(count)); }
    [[nodiscard]] WideColour PaletteWide(double count) const noexcept
    {
        return palette->AtWide(PalettePosition(count));
    }
    // Besides the colours, the same colours at 16 bits a component, from the
    // mixes and averages before they are rounded to 8 bits.
    bool wide = false;

private:
    [[nodiscard]] double PalettePosition(double count) const noexcept
    {
        const double position = histogram != nullptr
                                    ? histogram->ShareBelow(count) * static_cast<double>(palette->Colours().size())
                                    : count;
        return position * paletteDensity + paletteOffset;
    }
};

}  // namespace zorvix
