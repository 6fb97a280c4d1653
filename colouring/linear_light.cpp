// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/linear_light.h"

#include <array>
#include <cmath>

#include "engine/natural_exp.h"
#include "engine/natural_log.h"

namespace zorvix {

namespace {

// b^power for b in (0, 1] and power > 0, in long double: b = 2^-k y with y
// in [1/2, 1], and e^t = 2^m e^(t - m log 2) with t - m log 2 in
// (-log 2, 0]. Plain arithmetic alone, so the same at run time everywhere,
// where x87's own logarithm and exponential steps need not round alike on
// every processor.
constexpr long double PowerOf(long double b, long double power)
{
    using natural_exp_detail::ExpSeries;
    using natural_exp_detail::Log2;
    int k = 0;
    for (; b < 0.5L; b *= 2)
        ++k;
    const long double t = power * (natural_log_detail::LogNearOne(b) - k * Log2);
    int m = 0;
    while (t - m * Log2 <= -Log2)
        --m;
    long double scale = 1;
    for (int i = 0; i > m; --i)
        scale /= 2;
    return scale * ExpSeries(t - m * Log2);
}

// The decoding of e in [0, 1] and the encoding of l in [0, 1], in long double.
constexpr long double Decoded(long double e)
{
    return e <= 0.04045L ? e / 12.92L : PowerOf((e + 0.055L) / 1.055L, 2.4L);
}

constexpr long double Encoding(long double l)
{
    return l <= 0.0031308L ? 12.92L * l : 1.055L * PowerOf(l, 1 / 2.4L) - 0.055L;
}

// The byte of 255 e(l) by the formula, in 80 bits, rounded to nearest.
std::int64_t FormulaByte(double linear) noexcept
{
    return std::llrint(255 * Encoding(linear));
}

// Each byte's linear value, worked out by the compiler in long double and
// rounded once: the decoding rounded to nearest, and the same on every
// machine, where libm's double pow takes an FMA or an SSE2 code path by
// processor.
consteval std::array<double, 256> MakeDecodedBytes()
{
    std::array<double, 256> linear{};
    for (int v = 0; v < 256; ++v) {
        const long double e = static_cast<long double>(v) / 255;
        linear[static_cast<std::size_t>(v)] = static_cast<double>(Decoded(e));
    }
    return linear;
}

constexpr std::array<double, 256> DecodedBytes = MakeDecodedBytes();

}  // namespace

WideLinearLight::WideLinearLight() : m_linear(65536)
{
    for (std::size_t v = 0; v < m_linear.size(); ++v)
        m_linear[v] = static_cast<double>(Decoded(static_cast<long double>(v) / 65535));
}

std::uint16_t WideLinearLight::Encoded(double linear) const noexcept
{
    if (!(linear > 0))
        return 0;
    if (linear >= 1)
        return 65535;
    return static_cast<std::uint16_t>(std::llrint(65535 * Encoding(linear)));
}

// A linear value finds its byte without a pow a pixel. Byte k + 1 starts
// near the l where 255 e(l) is k + 1/2, and exactly at the first double that
// FormulaByte puts above k. The starts lie at least 3e-4 apart, more than
// the 1/4096 of a cell of the table that gives each cell's first byte, so a
// value is at most one step from its byte.
LinearLight::LinearLight()
{
    m_linear = DecodedBytes;
    for (std::size_t k = 0; k < m_starts.size(); ++k) {
        const long double e = (static_cast<long double>(k) + 0.5L) / 255;
        // The encoding inverted, near enough to start from.
        const long double l = e <= 12.92L * 0.0031308L ? e / 12.92L : PowerOf((e + 0.055L) / 1.055L, 2.4L);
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
