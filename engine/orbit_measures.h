// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the colourings for prints read of an escaping orbit, worked out from
// its end by the thread that counts it: the continuous count and the
// distance estimate. A count grid keeps these, one double each a pixel,
// rather than the 24-byte end itself: the thread that colours reads every
// one of them from lines another core wrote.

#include <cmath>
#include <cstdint>

#include "engine/natural_log.h"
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
    // An end whose log|z_n| is not positive, such as the empty one of a count
    // of Nmax, has no logarithm to take.
    [[nodiscard]] double Of(const OrbitSummary& end, std::int32_t count) const noexcept
    {
        if (!(end.logModulus > 0 && m_logR > 0))
            return static_cast<double>(count);
        const double nu = static_cast<double>(end.steps) + m_offset - NaturalLog(end.logModulus) * m_inverseLogD;
        return std::isfinite(nu) ? nu : static_cast<double>(count);
    }

private:
    double m_logR;
    double m_inverseLogD;
    double m_offset;
};

// |z| log|z| / |dz/dc| at the orbit's end, in plane units: about half the
// distance from c to the set, for z^2; +infinity where dz/dc is 0.
[[nodiscard]] double DistanceEstimate(const OrbitSummary& end) noexcept;

// Which of the two a count grid keeps.
struct MeasuresKept {
    bool continuousCount = false;
    bool distance = false;

    [[nodiscard]] bool Any() const noexcept { return continuousCount || distance; }
    // What the kernel's call works out: the distance needs dz/dc.
    [[nodiscard]] OrbitDetail Detail() const noexcept
    {
        return distance ? OrbitDetail::EndWithDerivative : continuousCount ? OrbitDetail::End : OrbitDetail::None;
    }
};

// A pixel's measures: 0 for one its grid does not keep, and for a count of
// Nmax the continuous count is the count and the distance 0.
struct OrbitMeasures {
    double continuousCount = 0;
    double distance = 0;
};

}  // namespace zorvix
