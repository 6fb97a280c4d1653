// SPDX-License-Identifier: GPL-3.0-or-later
// The continuous count and the distance estimate, from the orbits' ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "colouring/continuous_colour.h"
#include "engine/formula_table.h"
#include "engine/orbit_end.h"

namespace zorvix {
namespace {

struct Sample {
    std::int32_t count;
    double nu;
};

// A ray from 2.5 away from the formula's default centre (in its set) towards it.
struct Ray {
    std::uint8_t kind;
    double angle;

    [[nodiscard]] Sample At(long double t) const
    {
        KernelInputs in;
        in.kind = kind;
        in.Nmax = 1000;
        const Extended centre = FormulaOf(kind).defaultCentreRe;
        const Extended cre = centre + 2.5L * std::cos(angle) * (1 - t), cim = 2.5L * std::sin(angle) * (1 - t);
        const EscapeEnd escape = FastEscapeEnd(in, cre, cim);
        const OrbitSummary end = DetailOf(in, cre, cim, escape, OrbitDetail::End);
        return {escape.count, ContinuousCounter(in.EscapeLimit, kind).Of(end, escape.count)};
    }
};

void PrintTo(const Ray& r, std::ostream* out)
{
    *out << FormulaOf(r.kind).name << " at " << r.angle;
}

class Continuity : public testing::TestWithParam<Ray> {};

// Where the count steps from n to n + 1, the continuous counts on either
// side of the edge, found to about 1e-16 by bisection, are equal to within
// rounding (the counts differ by a whole step there). Every kind: at an
// edge both sides are continued to the same step, whatever the degree.
// A ray that nears a set meets so much detail that sampled neighbours say
// little; the edges themselves do.
TEST_P(Continuity, AcrossTheEdgesOfTheCountBands)
{
    const Ray& ray = GetParam();
    constexpr int Samples = 2000;
    int edges = 0;
    Sample previous = ray.At(0);
    for (int k = 1; k <= Samples; ++k) {
        long double t0 = static_cast<long double>(k - 1) / Samples, t1 = static_cast<long double>(k) / Samples;
        const Sample next = ray.At(t1);
        if (next.count >= 60)
            break;  // close to the set, where rays meet too much detail
        Sample left = previous, right = next;
        previous = next;
        if (std::abs(right.count - left.count) != 1)
            continue;
        bool edge = true;
        for (int i = 0; i < 45 && edge; ++i) {
            const long double middle = (t0 + t1) / 2;
            const Sample m = ray.At(middle);
            edge = m.count == left.count || m.count == right.count;
            (m.count == left.count ? left : right) = m;
            (m.count == left.count ? t0 : t1) = middle;
        }
        if (!edge)
            continue;  // a third count inside: not one edge
        ++edges;
        EXPECT_NEAR(left.nu, right.nu, 1e-9) << "counts " << left.count << " and " << right.count;
        // z^2 - sin z grows faster than its degree 2 says: its nu drifts below the count.
        if (FormulaOf(ray.kind).degree > 0) {
            EXPECT_NEAR(left.nu, std::max(left.count, right.count), 1.0) << "within a step of the larger count";
        }
    }
    EXPECT_GE(edges, 5) << "the ray crosses band edges";
}

INSTANTIATE_TEST_SUITE_P(Kinds, Continuity,
                         testing::Values(Ray{2, 0.5}, Ray{2, 2.0}, Ray{3, 1.3}, Ray{4, 1.3}, Ray{5, 2.0}, Ray{6, 0.5},
                                         Ray{7, 2.0}, Ray{8, 2.0}, Ray{9, 1.3}, Ray{10, 1.3}),
                         [](const auto& info) {
                             return "kind_" + std::to_string(info.param.kind) + "_" + std::to_string(info.index);
                         });

// At |z_n| = R the continuous count is n + 1 whatever the degree.
TEST(ContinuousCount, IsOneMoreThanTheStepAtTheEscapeRadius)
{
    for (const std::uint8_t kind : {2, 5, 10}) {
        const ContinuousCounter counter(4, kind);
        EXPECT_NEAR(counter.Of(OrbitSummary{7, std::log(2.0), 0}, 7), 8.0, 1e-12);
        // log|z| = (log R) d^k: k steps of z^d past the radius count k fewer.
        const double d = ContinuousDegree(kind);
        EXPECT_NEAR(counter.Of(OrbitSummary{9, std::log(2.0) * d * d, 0}, 7), 8.0, 1e-12);
    }
}

TEST(ContinuousCount, DegreeIsTheFormulasWithTwoForTheSine)
{
    EXPECT_EQ(ContinuousDegree(2), 2);
    EXPECT_EQ(ContinuousDegree(6), 6);
    EXPECT_EQ(ContinuousDegree(7), 3);
    EXPECT_EQ(ContinuousDegree(9), 3);
    EXPECT_EQ(ContinuousDegree(10), 2);
}

TEST(ContinuousCount, FallsBackToTheCountWhereLogarithmsFail)
{
    const ContinuousCounter counter(4, 2);
    EXPECT_EQ(counter.Of(OrbitSummary{3, -1, 0}, 3), 3.0) << "log of a negative number";
    EXPECT_EQ(counter.Of(OrbitSummary{3, HUGE_VAL, 0}, 3), 3.0);
    EXPECT_EQ(ContinuousCounter(1, 2).Of(OrbitSummary{3, 1, 0}, 3), 3.0) << "an escape radius of 1";
}

// Left of -2 on the real axis the set's nearest point is -2 (the set lies in
// the disc |c| <= 2 and holds -2), so the distance is known exactly; Koebe's
// theorem bounds it by D / 2 ... 2 D for the estimate D = |z| log|z| / |dz|
// of z^2 (close to the set, where the potential is small).
TEST(DistanceEstimate, WithinKoebesBoundsLeftOfTheSet)
{
    KernelInputs in;
    in.Nmax = 1000;
    for (const Extended t : {0.001L, 0.01L, 0.05L, 0.2L}) {
        const Extended c = -2 - t;
        const EscapeEnd escape = FastEscapeEnd(in, c, 0);
        const double d = DistanceEstimate(DetailOf(in, c, 0, escape, OrbitDetail::EndWithDerivative));
        EXPECT_LE(d / 2, static_cast<double>(t)) << static_cast<double>(t);
        EXPECT_GE(2 * d, static_cast<double>(t)) << static_cast<double>(t);
    }
}

struct ShadeCase {
    double distance, pixel, shade;
};

TEST(DistanceShade, DarkAtTheSetFullFromTwoPixels)
{
    for (const ShadeCase& c : {ShadeCase{0, 1, 0}, ShadeCase{0.5, 1, 0.5}, ShadeCase{2, 1, 1}, ShadeCase{7, 1, 1},
                               ShadeCase{1e-9, 1e-9, std::sqrt(0.5)}, ShadeCase{3, 0, 1}, ShadeCase{HUGE_VAL, 1, 1}})
        EXPECT_DOUBLE_EQ(DistanceShade(c.distance, c.pixel), c.shade) << c.distance << " / " << c.pixel;
}

}  // namespace
}  // namespace zorvix
