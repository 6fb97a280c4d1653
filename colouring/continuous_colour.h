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
#include "engine/orbit_end.h"

namespace zorvix {

// The growth of |z| at escape used by the continuous count: the formula's
// degree, and 2 for z^2 - sin z, whose growth is exponential off the real
// axis and follows its z^2 term on it.
[[nodiscard]] int ContinuousDegree(std::uint8_t kind) noexcept;

// nu = n + 1 - log(log|z_n| / log R) / log d for the orbit's end z_n, with
// R = sqrt(escapeLimit) and d = ContinuousDegree(kind). For an orbit of
// degree d followed far enough it does not depend on n, so it varies
// continuously across the edges of the count bands; at |z_n| = R it is
// n + 1. `count` where the logarithms are not finite. The logarithms of R and
// d are taken once.
class ContinuousCounter {
public:
    ContinuousCounter(Extended escapeLimit, std::uint8_t kind) noexcept;

    // Inline, once a pixel: nu = n + (1 + log log R / log d) - log log|z_n| / log d.
    [[nodiscard]] double Of(const OrbitSummary& end, std::int32_t count) const noexcept
    {
        const double nu = static_cast<double>(end.steps) + m_offset - std::log(end.logModulus) * m_inverseLogD;
        return std::isfinite(nu) && m_logR > 0 ? nu : static_cast<double>(count);
    }

private:
    double m_logR;
    double m_inverseLogD;
    double m_offset;
};

// |z| log|z| / |dz/dc| at the orbit's end, in plane units: about half the
// distance from c to the set, for z^2; +infinity where dz/dc is 0.
[[nodiscard]] double DistanceEstimate(const OrbitSummary& end) noexcept;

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
    [[nodiscard]] Colour PaletteColour(double count) const noexcept
    {
        const double position = histogram != nullptr
                                    ? histogram->ShareBelow(count) * static_cast<double>(palette->Colours().size())
                                    : count;
        return palette->At(position * paletteDensity + paletteOffset);
    }
};

}  // namespace zorvix
