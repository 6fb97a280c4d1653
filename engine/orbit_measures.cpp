// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/orbit_measures.h"

#include <algorithm>
#include <limits>

#include "engine/formula_table.h"
#include "engine/natural_exp.h"

namespace zorvix {

int ContinuousDegree(std::uint8_t kind) noexcept
{
    const int degree = IsFractalKind(kind) ? FormulaOf(kind).degree : 0;
    return degree >= 2 ? degree : 2;
}

namespace {

// log R for R^2 = escapeLimit, with the pixels' own logarithm where R^2 is a
// double, so that every term of nu is the same on every machine.
double LogRadius(Extended escapeLimit) noexcept
{
    if (escapeLimit <= std::numeric_limits<double>::max())
        return NaturalLog(static_cast<double>(escapeLimit)) / 2;
    return static_cast<double>(std::log(escapeLimit) / 2);
}

}  // namespace

ContinuousCounter::ContinuousCounter(Extended escapeLimit, std::uint8_t kind) noexcept
    : m_logR(LogRadius(escapeLimit)), m_inverseLogD(1 / NaturalLog(ContinuousDegree(kind))),
      m_offset(1 + NaturalLog(m_logR) * m_inverseLogD)
{}

// |z| log|z| / |dz| = log|z| e^(log|z| - log|dz|), with the exponential
// that is the same on every machine.
double DistanceEstimate(const OrbitSummary& end) noexcept
{
    const double d = end.logModulus * NaturalExp(end.logModulus - end.logDerivative);
    return std::isnan(d) ? 0.0 : std::max(d, 0.0);
}

}  // namespace zorvix
