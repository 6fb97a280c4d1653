// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "engine/formulas.h"
#include "engine/trap_proof.h"

namespace zorvix {
namespace {

constexpr Extended kUp = HUGE_VALL;

struct InsideCase {
    const char* name;
    Disc inner, outer;
    bool inside;
};

void PrintTo(const InsideCase& c, std::ostream* os)
{
    *os << c.name;
}

class Inside : public testing::TestWithParam<InsideCase> {};

TEST_P(Inside, DecidesExactlyAtTheBoundary)
{
    EXPECT_EQ(DiscInside(GetParam().inner, GetParam().outer), GetParam().inside);
}

// Closed discs: touching from inside is inside, one ulp more is not.
INSTANTIATE_TEST_SUITE_P(
    Discs, Inside,
    testing::Values(
        InsideCase{"the same disc", {0.3L, 0.2L, 0.125L}, {0.3L, 0.2L, 0.125L}, true},
        InsideCase{"one ulp wider", {0.3L, 0.2L, std::nextafter(0.125L, kUp)}, {0.3L, 0.2L, 0.125L}, false},
        InsideCase{"touching, offset along re", {0.5L, 0, 0.5L}, {0, 0, 1}, true},
        InsideCase{"one ulp past, offset along re (the sum rounds to 1)",
                   {0.5L, 0, std::nextafter(0.5L, kUp)},
                   {0, 0, 1},
                   false},
        InsideCase{"touching, offset along im", {-1, -0.25L, 0.75L}, {-1, 0.5L, 1.5L}, true},
        InsideCase{"one ulp past, offset along im", {-1, -0.25L, std::nextafter(0.75L, kUp)}, {-1, 0.5L, 1.5L}, false},
        InsideCase{"centre one ulp further out", {std::nextafter(0.5L, kUp), 0, 0.5L}, {0, 0, 1}, false},
        InsideCase{"well inside, diagonal", {0.3L, 0.4L, 0.4L}, {0, 0, 1}, true},
        InsideCase{"a NaN radius", {0, 0, NAN}, {0, 0, 1}, false}));

struct CarryCase {
    const char* name;
    std::uint8_t kind;
    Extended re, im;  // centre
    Extended cre, cim;
    int ulps;  // radius in steps of the grid of floats about the centre
};

void PrintTo(const CarryCase& c, std::ostream* os)
{
    *os << c.name;
}

// Whether the step of x + iy, as the kernels evaluate it, lands in the closed
// disc. hypot, because the squares of subnormal distances would be zero.
bool StepLandsIn(const Disc& carried, std::uint8_t kind, Extended x, Extended y, Extended cre, Extended cim)
{
    const Extended sx = MapRe(kind, x, y) + cre - carried.re;
    const Extended sy = MapIm(kind, x, y) + cim - carried.im;
    return std::hypot(sx, sy) <= carried.radius;
}

class Carry : public testing::TestWithParam<CarryCase> {};

// Every float of the disc, stepped as the reference steps it, lands in the
// carried disc. The radius is a few ulps, so the rounding of the steps is as
// large as the spread of the exact map and a carried radius without it fails.
TEST_P(Carry, HoldsTheStepOfEveryFloatInTheDisc)
{
    const CarryCase& c = GetParam();
    const Extended dx = std::nextafter(c.re, kUp) - c.re;
    const Extended dy = std::nextafter(c.im, kUp) - c.im;
    const Extended radius = c.ulps * std::max(dx, dy);
    const Disc carried = CarryDisc(c.kind, {c.re, c.im, radius}, c.cre, c.cim);
    int checked = 0;
    for (int i = -c.ulps * 4; i <= c.ulps * 4; ++i)
        for (int j = -c.ulps * 4; j <= c.ulps * 4; ++j) {
            if (std::hypot(i * dx, j * dy) > radius)
                continue;
            EXPECT_TRUE(StepLandsIn(carried, c.kind, c.re + i * dx, c.im + j * dy, c.cre, c.cim)) << i << ", " << j;
            ++checked;
        }
    EXPECT_GT(checked, 4 * c.ulps);
}

INSTANTIATE_TEST_SUITE_P(Formulas, Carry,
                         testing::Values(CarryCase{"z^2", 2, 0.3125L, 0.4375L, -0.1L, 0.65L, 8},
                                         CarryCase{"z^2 near the period-2 cycle", 2, -1.2L, 0.3L, -1.02L, 0.25L, 4},
                                         CarryCase{"z^3", 3, 0.6L, -0.35L, 0.2L, 0.3L, 8},
                                         CarryCase{"z^4", 4, -0.55L, 0.7L, 0.1L, -0.45L, 8},
                                         CarryCase{"z^5", 5, 0.62L, 0.58L, -0.3L, 0.2L, 8},
                                         CarryCase{"z^6", 6, -0.71L, -0.66L, 0.4L, 0.1L, 8},
                                         CarryCase{"z^2 - z^3", 7, 0.6L, 0.45L, 0.05L, -0.2L, 8},
                                         CarryCase{"z^2 - |z|^3", 8, 0.55L, -0.4L, 0.15L, 0.05L, 8},
                                         CarryCase{"z^3 - |z|^3", 9, -0.45L, 0.6L, 0.1L, 0.1L, 8},
                                         // The 17 floats along re step to two subnormals 2^-16445 apart,
                                         // but L r and the rounding bound underflow to 0: only the
                                         // radius's floor holds them.
                                         CarryCase{"z^2 with subnormal steps", 2, 0xd.db3d742c265539ep-8226L, 0, 0, 0,
                                                   8}));

struct SpreadCase {
    const char* name;
    std::uint8_t kind;
    Extended re, im;  // centre, of a few bits
    Extended cre, cim;
};

void PrintTo(const SpreadCase& c, std::ostream* os)
{
    *os << c.name;
}

class Spread : public testing::TestWithParam<std::tuple<SpreadCase, int>> {};

// The point r z/|z| beyond z. Along z the spread of w^n, and of z^2 - z^3 on
// its negative real axis, is the bound L r itself, term for term; for z^2 -
// |z|^3 and z^3 - |z|^3 on the axes below, its first-order term. So the terms
// of L in r, r^2, ... are what hold the step. Radii of 2^-3 ... 2^-20 |z| make
// them far larger than the rounding bound, which swamps them at a few ulps.
TEST_P(Spread, HoldsTheStepOfTheFarPointAlongZ)
{
    const auto& [c, exponent] = GetParam();
    const Extended s = std::ldexp(1.0L, -exponent);
    // Exact for centres of a few bits: the point z (1 + s), and |z|^2.
    const Extended x = c.re * (1 + s), y = c.im * (1 + s);
    const Extended radius = s * std::nextafter(std::sqrt(c.re * c.re + c.im * c.im), kUp);
    const Disc carried = CarryDisc(c.kind, {c.re, c.im, radius}, c.cre, c.cim);
    EXPECT_TRUE(StepLandsIn(carried, c.kind, x, y, c.cre, c.cim)) << "radius " << static_cast<double>(radius);
}

// w^n: F(z (1 + a)) - F(z) = F(z) ((1 + a)^n - 1), all its terms aligned.
// z^2 - z^3 on the negative real axis, where f'(z) h, (1 - 3z) h^2 and -h^3
// align too; z^2 - |z|^3 on the imaginary axis and z^3 - |z|^3 on the
// negative real axis, where f_z h and f_zbar conj(h) align.
INSTANTIATE_TEST_SUITE_P(Formulas, Spread,
                         testing::Combine(testing::Values(SpreadCase{"z^2", 2, 0.3125L, 0.4375L, -0.1L, 0.65L},
                                                          SpreadCase{"z^2 near the period-2 cycle", 2, -1.1875L,
                                                                     0.3125L, -1.02L, 0.25L},
                                                          SpreadCase{"z^3", 3, 0.625L, -0.375L, 0.2L, 0.3L},
                                                          SpreadCase{"z^4", 4, -0.5625L, 0.6875L, 0.1L, -0.45L},
                                                          SpreadCase{"z^5", 5, 0.625L, 0.5625L, -0.3L, 0.2L},
                                                          SpreadCase{"z^6", 6, -0.6875L, -0.625L, 0.4L, 0.1L},
                                                          SpreadCase{"z^2 - z^3", 7, -0.25L, 0, 0.05L, -0.2L},
                                                          SpreadCase{"z^2 - |z|^3", 8, 0, 0.5625L, 0.15L, 0.05L},
                                                          SpreadCase{"z^3 - |z|^3", 9, -0.625L, 0, 0.1L, 0.1L}),
                                          testing::Values(3, 7, 10, 13, 17, 20)));

TEST(Carry, NoDiscForZ2MinusSinZ)
{
    EXPECT_FALSE(HasDiscTrap(10));
    EXPECT_TRUE(std::isnan(CarryDisc(10, {0.1L, 0.1L, 0.01L}, -0.3L, 0.1L).radius));
    EXPECT_FALSE(DiscTraps(10, {0, 0, 0.01L}, 1, 0, 0, 4));
}

struct IntervalCase {
    const char* name;
    std::uint8_t kind;
    Extended lo, hi, cre;
    bool traps;
};

void PrintTo(const IntervalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Interval : public testing::TestWithParam<IntervalCase> {};

TEST_P(Interval, TrapsOnlyWhatItMapsIntoItself)
{
    const IntervalCase& c = GetParam();
    EXPECT_EQ(IntervalTraps(c.kind, c.lo, c.hi, c.cre, 4), c.traps);
}

INSTANTIATE_TEST_SUITE_P(
    RealAxis, Interval,
    testing::Values(IntervalCase{"[c, c^2 + c] for c = -1.9", 2, -1.9L, -1.9L * -1.9L + -1.9L, -1.9L, true},
                    IntervalCase{"c = -2 reaches |z|^2 = 4 at the end", 2, -2, 2, -2, false},
                    IntervalCase{"the parabolic fixed point 1/2 as an end", 2, 0, 0.5L, 0.25L, true},
                    IntervalCase{"past the parabolic fixed point", 2, 0, 0.5625L, 0.25L, false},
                    IntervalCase{"just outside the cusp: nothing is fixed", 2, 0, 0.5L, 0.25L + 1e-8L, false},
                    IntervalCase{"holds its image but misses its lowest point", 2, -1.5L, -0.5L, -1.0L, false},
                    IntervalCase{"z^3, odd: both ends move inwards", 3, -0.5L, 0.5L, 0, true},
                    IntervalCase{"z^3, the upper end escapes the interval", 3, -1, 1, 0.5L, false},
                    IntervalCase{"z^4 about its critical point", 4, -1.2L, 0.9L, -1.2L, true},
                    IntervalCase{"z^2 - z^3 has no interval trap", 7, -0.1L, 0.1L, 0, false}));

// Lingering orbits that escape in the end: at every 97th iterate, no disc
// of any tried radius and period, and no interval about it, may trap it.
struct EscapingOrbit {
    const char* name;
    std::uint8_t kind;
    Extended cre, cim;
};

void PrintTo(const EscapingOrbit& c, std::ostream* os)
{
    *os << c.name;
}

class NoTrap : public testing::TestWithParam<EscapingOrbit> {};

TEST_P(NoTrap, ForAnOrbitThatEscapes)
{
    const EscapingOrbit& c = GetParam();
    Extended x = 0, y = 0;
    int tried = 0;
    for (int step = 0; x * x + y * y < 4; ++step) {
        if (step % 97 == 0) {
            const Extended size = std::max(std::hypot(x, y), 1e-3L);
            for (const Extended scale : {1e-15L, 1e-12L, 1e-9L, 1e-6L, 1e-3L, 1e-1L}) {
                for (std::int32_t period = 1; period <= 4; ++period) {
                    EXPECT_FALSE(DiscTraps(c.kind, {x, y, scale * size}, period, c.cre, c.cim, 4)) << step;
                }
                if (c.cim == 0) {
                    EXPECT_FALSE(IntervalTraps(c.kind, x - scale * size, x + scale * size, c.cre, 4)) << step;
                }
            }
            ++tried;
        }
        const Extended nx = MapRe(c.kind, x, y) + c.cre;
        y = MapIm(c.kind, x, y) + c.cim;
        x = nx;
    }
    EXPECT_GT(tried, 20);
}

INSTANTIATE_TEST_SUITE_P(Lingering, NoTrap,
                         testing::Values(EscapingOrbit{"just outside the cardioid's cusp", 2, 0.25L + 1e-8L, 0},
                                         EscapingOrbit{"just outside the period-2 bulb", 2, -0.750413549963147L,
                                                       0.0144171413342342L},
                                         EscapingOrbit{"through the neck", 2, -0.75L, 0.001L},
                                         EscapingOrbit{"z^3 just outside its cusp", 3, 0.3849001894597505L, 0},
                                         EscapingOrbit{"z^6 just outside its cusp", 6, 0.5823559423102512L, 0}));

}  // namespace
}  // namespace zorvix
