// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/linear_light.h"

#include <cmath>

namespace zorvix {

namespace {

// The byte of 255 e(l) by the formula, in 80 bits, rounded to nearest.
std::int64_t FormulaByte(double linear) noexcept
{
    const long double l = linear;
    const long double e = l <= 0.0031308L ? 12.92L * l : 1.055L * std::pow(l, 1 / 2.4L) - 0.055L;
    return std::llrint(255 * e);
}

}  // namespace

// A linear value finds its byte without a pow a pixel. Byte k + 1 starts
// near the l where 255 e(l) is k + 1/2, and exactly at the first double that
// FormulaByte puts above k. The starts lie at least 3e-4 apart, more than
// the 1/4096 of a cell of the table that gives each cell's first byte, so a
// value is at most one step from its byte.
LinearLight::LinearLight()
{
    // In 80 bits and rounded once, as the starts below are: every value is
    // then the decoding rounded to nearest, and the same on every machine,
    // where libm's double pow takes an FMA or an SSE2 code path by processor.
    for (int v = 0; v < 256; ++v) {
        const long double e = static_cast<long double>(v) / 255;
        m_linear[static_cast<std::size_t>(v)] =
            static_cast<double>(e <= 0.04045L ? e / 12.92L : std::pow((e + 0.055L) / 1.055L, 2.4L));
    }
    for (std::size_t k = 0; k < m_starts.size(); ++k) {
        const long double e = (static_cast<long double>(k) + 0.5L) / 255;
        const long double l = e <= 12.92L * 0.0031308L ? e / 12.92L : std::pow((e + 0.055L) / 1.055L, 2.4L);
        auto start = static_cast<double>(l);
        while (FormulaByte(start) <= static_cast<std::int64_t>(k))
            start = std::nextafter(start, 2.0);
        for (double below = std::nextafter(start, -1.0); FormulaByte(below) > static_cast<std::int64_t>(k);
             below = std::nextafter(below, -1.0))
            start = below;
        m_starts[k] = start;
    }
    std::uint8_t byte = 0;
    for (std::size_t cell = 0; cell < Cells; ++cell) {
        byte = Climbed(static_cast<double>(cell) / Cells, byte);
        m_firstByte[cell] = byte;
    }
}

}  // namespace zorvix
