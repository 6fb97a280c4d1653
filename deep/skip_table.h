// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocks of 2^k consecutive steps of a reference orbit that a pixel takes at
// once, with a proven remainder. Over the block from step m of length l a
// pixel's difference goes, exactly, as
//     d_{m+l} = P d_m + Q dc + e,
// where P and Q (long double) come from the steps' linear coefficients and
// e gathers the rest: the terms of degree two and more, the coefficients'
// distance from their true values and the rounding of P and Q. A block
// holds for |d_m| <= S (its validity) and |dc| <= G (the table's offset
// bound). With s >= |d_m|, g >= |dc|, sigma = s / S <= 1 and rho = g / G <= 1,
//     |e| <= s (A + U1 sigma + U2 rho) + g (B + V1 sigma + V2 rho):
// A and B bound the terms of degree one (the coefficients' errors, the
// roundings), the others those of higher degree, each monomial s^i g^k
// written as s or g times the rest, which shrinks at least like sigma (a
// power of s alone) or rho. So a pixel whose d is far smaller than S still
// gets a remainder relative to its own d. Every step inside a block is
// proven to stay in |z| < 2, so a pixel that takes it skips those escape
// tests without a guess. Blocks whose remainder is not far below their
// result are left out, which keeps a pixel's radius close to what single
// steps would give.

#include <cstdint>
#include <vector>

#include "deep/reference_orbit.h"

namespace zorvix {

struct SkipBlock {
    Complex80 p, q;
    long double pAbs = 0, qAbs = 0;     // upper bounds of |p| and |q|
    long double validity = 0;           // S; 0 where there is no block
    long double a = 0, u1 = 0, u2 = 0;  // the remainder's share of s: A + U1 sigma + U2 rho
    long double b = 0, v1 = 0, v2 = 0;  // and of g: B + V1 sigma + V2 rho
};

class SkipTable {
public:
    // The shortest block kept: 2^FirstLevel steps.
    static constexpr int FirstLevel = 2;
    // Steps of the reference covered, which caps the table at about 60 MB
    // (and as much again while it is made).
    static constexpr std::int32_t MaxSteps = 1 << 19;

    // For pixels whose offset from the reference point is at most offsetBound.
    SkipTable(const ReferenceOrbit& reference, long double offsetBound);

    [[nodiscard]] long double OffsetBound() const noexcept { return m_offsetBound; }
    // The block of 2^level steps from step m, m a multiple of 2^level, or
    // nullptr where there is none.
    [[nodiscard]] const SkipBlock* At(int level, std::int32_t m) const noexcept
    {
        const auto index = static_cast<std::size_t>(level - FirstLevel);
        if (level < FirstLevel || index >= m_levels.size())
            return nullptr;
        const auto at = static_cast<std::size_t>(m >> level);
        if (at >= m_levels[index].size() || !(m_levels[index][at].validity > 0))
            return nullptr;
        return &m_levels[index][at];
    }

private:
    long double m_offsetBound;
    std::vector<std::vector<SkipBlock>> m_levels;  // [level - FirstLevel][m >> level]
};

}  // namespace zorvix
