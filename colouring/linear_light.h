// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// sRGB's transfer function both ways, for averaging colours in linear light:
// a byte to linear light, and a linear value back to the nearest byte.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/types.h"

namespace zorvix {

class LinearLight {
public:
    LinearLight();

    // Component `shift` (0, 8 or 16) of c in linear light, 0 to 1.
    [[nodiscard]] double Of(Colour c, int shift) const noexcept { return m_linear[(c >> shift) & 0xFF]; }

    // The byte nearest 255 e(l), e the encoding: 12.92 l up to 0.0031308,
    // 1.055 l^(1/2.4) - 0.055 above, as 80-bit arithmetic gives it (ties to
    // even); 0 below 0 (and for NaN), 255 above 1.
    [[nodiscard]] std::int64_t Encoded(double linear) const noexcept
    {
        if (!(linear > 0))
            return 0;
        if (linear >= 1)
            return 255;
        return Climbed(linear, m_firstByte[static_cast<std::size_t>(linear * Cells)]);
    }

private:
    static constexpr std::size_t Cells = 4096;
    // The byte of `linear` from a byte at or below it.
    [[nodiscard]] std::uint8_t Climbed(double linear, std::uint8_t byte) const noexcept
    {
        while (byte < 255 && linear >= m_starts[byte])
            ++byte;
        return byte;
    }

    std::array<double, 256> m_linear{};
    std::array<double, 255> m_starts{};  // byte k + 1 from m_starts[k] on
    std::array<std::uint8_t, Cells> m_firstByte{};
};

// The same both ways at 16 bits a component: a component to linear light by
// a table of all 65536, and a linear value to the nearest of 65535 e(l),
// both in long double by plain arithmetic alone (the series of the
// logarithm and of the exponential), so that they are the same on every
// machine.
class WideLinearLight {
public:
    WideLinearLight();

    [[nodiscard]] double Of(std::uint16_t component) const noexcept { return m_linear[component]; }
    // 0 below 0 (and for NaN), 65535 above 1.
    [[nodiscard]] std::uint16_t Encoded(double linear) const noexcept;

private:
    std::vector<double> m_linear;
};

}  // namespace zorvix
