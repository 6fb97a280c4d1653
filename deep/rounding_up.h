// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bounds computed in long double with the rounding upward. Files that use
// these are built with -frounding-math, so that no constant folding or
// reordering assumes rounding to nearest.

#include <cfenv>
#include <cmath>

namespace zorvix {

// Rounding upward makes every bound computed from non-negative terms an
// upper bound with no further care, and costs a step nothing: an operation
// is then off by at most one ulp, 2^-63 of its result.
class RoundUpward {
public:
    RoundUpward() noexcept : m_saved(std::fegetround()) { std::fesetround(FE_UPWARD); }
    ~RoundUpward() { std::fesetround(m_saved); }
    RoundUpward(const RoundUpward&) = delete;
    RoundUpward& operator=(const RoundUpward&) = delete;

private:
    int m_saved;
};

inline constexpr long double Ulp = 0x1p-63L;  // relative, for one operation rounded upward
// The absolute error of an operation whose result falls among the
// subnormals: one subnormal ulp.
inline constexpr long double Underflow = 0x1p-16445L;

// An upper bound of |x + iy| while the rounding is upward.
inline long double ModulusUp(long double x, long double y) noexcept
{
    return std::sqrt(x * x + y * y);
}

// A lower bound of q = a computed upward from non-negative terms with at most three roundings.
inline long double LowerOfThreeRoundings(long double q) noexcept
{
    return -((-q) * (1 - 4 * Ulp));
}

}  // namespace zorvix
