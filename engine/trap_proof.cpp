// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/trap_proof.h"

#include <algorithm>
#include <cmath>

#include "engine/formula_kinds.h"

namespace zorvix {
namespace {

// Notation of the error analyses below. The step G(w) is the formula plus c
// as the kernels evaluate it; F(w) is the same expression in exact
// arithmetic. A rounded +, -, * or sqrt of normal numbers is its exact
// result times (1 + d) with |d| <= u = 2^-64. A term that passes through k
// roundings on its way to the result carries a factor (1 + t) with
// |t| <= k u / (1 - k u) < (k + 1) u (Higham's gamma_k); the products in the
// formulas run left to right, so a monomial of m factors takes m - 1
// roundings, plus one per sum it passes through, plus one for "+ c". Hence
// |G - F| <= gamma_K * S, where S is the formula with every monomial replaced
// by its largest magnitude on the disc and K is the longest path.
// On a disc of radius r about x + iy: |re| <= X = |x| + r, |im| <= Y = |y| + r,
// |w| <= R = |z| + r. The spread |F(z + h) - F(z)| for |h| <= r is at most
// L r: for polynomials in w, L is the sum of |f^(k)(z)| r^(k-1) / k!; for
// f(z, zbar), L bounds the derivative's norm on the disc (the real-linear map
// h -> f_z h + f_zbar conj(h) has norm |f_z| + |f_zbar|). A carried radius is
// L r + 2 |G - F|: the centre's own step is rounded too.
constexpr Extended kUnit = 0x1p-64L;

constexpr Extended Gamma(int roundings) noexcept
{
    return (roundings + 1) * kUnit;
}

// Underflow makes an error absolute instead of relative: at most 2^-16446 per
// operation, or 2^-8222 after a square root. Radii are held at least kFloor,
// and every factor stays below kLargest, so any such error is below
// kFloor * 2^-41 and the margin covers it.
constexpr Extended kFloor = 0x1p-1000L;
constexpr Extended kLargest = 0x1p16L;

// The bounds themselves are sums, products and square roots of non-negative
// upper bounds, rounded to nearest: at most a hundred roundings, so the exact
// bound is below the computed one times (1 - u)^-100 < 1 + 2^-57. Multiplying
// by kMargin, itself rounded, lifts it above: v (1 + 2^-40)(1 - u) > v (1 + 2^-41).
constexpr Extended kMargin = 1 + 0x1p-40L;

[[nodiscard]] Extended Up(Extended v) noexcept
{
    return v * kMargin;
}

// NaN stays NaN, so that a proof it reaches fails.
[[nodiscard]] Extended AtLeastFloor(Extended v) noexcept
{
    return v < kFloor ? kFloor : v;
}

struct Sizes {
    Extended X, Y, R;
    Extended modulus;  // |z| of the centre
};

[[nodiscard]] Sizes SizesOf(const Disc& d) noexcept
{
    const Extended x = std::fabs(d.re);
    const Extended y = std::fabs(d.im);
    const Extended modulus = std::sqrt(x * x + y * y);
    return {x + d.radius, y + d.radius, modulus + d.radius, modulus};
}

// ((s + r)^n - s^n) / r = sum of (s + r)^k s^(n-1-k), k < n: the spread of
// w^n on a disc of radius r about a point of modulus s, per unit of r.
[[nodiscard]] Extended PowerSpread(int n, Extended s, Extended r) noexcept
{
    const Extended a = s + r;
    Extended sum = 0;
    Extended aPower = 1;
    for (int k = 0; k < n; ++k) {
        Extended term = aPower;
        for (int j = 0; j < n - 1 - k; ++j)
            term *= s;
        sum += term;
        aPower *= a;
    }
    return sum;
}

struct StepBound {
    Extended lipschitz;  // L: |F(z + h) - F(z)| <= L r for |h| <= r
    Extended rounding;   // |G(w) - F(w)| on the disc
};

template <std::uint8_t Kind>
StepBound BoundOf(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept;

// z^2. Re = (x*x - y*y) + cre: longest path 3 roundings; Im = 2*x*y + cim: 2
// (2*x is exact, counted anyway as a third).
// |G - F| <= gamma_3 (X^2 + Y^2 + |cre|) + gamma_3 (2 X Y + |cim|); L = 2|z| + r.
template <>
StepBound BoundOf<2>(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended re = s.X * s.X + s.Y * s.Y + std::fabs(cre);
    const Extended im = 2 * s.X * s.Y + std::fabs(cim);
    return {PowerSpread(2, s.modulus, d.radius), Gamma(3) * (re + im)};
}

// z^3. Re = x*x*x - 3*x*y*y + cre: 3*x*y*y takes 3 products, a difference and
// the sum, K = 5; Im = 3*x*x*y - y*y*y + cim, K = 5.
// |G - F| <= gamma_5 (X^3 + 3 X Y^2 + |cre| + 3 X^2 Y + Y^3 + |cim|); L = ((|z| + r)^3 - |z|^3) / r.
template <>
StepBound BoundOf<3>(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = s.X * x2 + 3 * s.X * y2 + std::fabs(cre);
    const Extended im = 3 * x2 * s.Y + s.Y * y2 + std::fabs(cim);
    return {PowerSpread(3, s.modulus, d.radius), Gamma(5) * (re + im)};
}

// z^4. Re = (x^4 - 6 x^2 y^2) + y^4 + cre: 6*x*x*y*y takes 4 products and 3
// sums, K = 7; Im = 4 x^3 y - 4 x y^3 + cim: 4 products and 2 sums, K = 6.
// |G - F| <= gamma_7 (X^4 + 6 X^2 Y^2 + Y^4 + |cre| + 4 X^3 Y + 4 X Y^3 + |cim|);
// L = ((|z| + r)^4 - |z|^4) / r.
template <>
StepBound BoundOf<4>(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = x2 * x2 + 6 * x2 * y2 + y2 * y2 + std::fabs(cre);
    const Extended im = 4 * x2 * s.X * s.Y + 4 * s.X * y2 * s.Y + std::fabs(cim);
    return {PowerSpread(4, s.modulus, d.radius), Gamma(7) * (re + im)};
}

// z^5. Re = (x^5 - 10 x^3 y^2) + 5 x y^4 + cre: 10*x*x*x*y*y takes 5 products
// and 3 sums, K = 8; Im = (5 x^4 y - 10 x^2 y^3) + y^5 + cim, K = 8.
// |G - F| <= gamma_8 (X^5 + 10 X^3 Y^2 + 5 X Y^4 + |cre| + 5 X^4 Y + 10 X^2 Y^3 + Y^5 + |cim|);
// L = ((|z| + r)^5 - |z|^5) / r.
template <>
StepBound BoundOf<5>(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = x2 * x2 * s.X + 10 * x2 * s.X * y2 + 5 * s.X * y2 * y2 + std::fabs(cre);
    const Extended im = 5 * x2 * x2 * s.Y + 10 * x2 * y2 * s.Y + y2 * y2 * s.Y + std::fabs(cim);
    return {PowerSpread(5, s.modulus, d.radius), Gamma(8) * (re + im)};
}

// z^6. Re = ((x^6 - 15 x^4 y^2) + 15 x^2 y^4) - y^6 + cre: 15*x*x*x*x*y*y
// takes 6 products and 4 sums, K = 10; Im = (6 x^5 y - 20 x^3 y^3) + 6 x y^5
// + cim: 6 products and 3 sums, K = 9.
// |G - F| <= gamma_10 (X^6 + 15 X^4 Y^2 + 15 X^2 Y^4 + Y^6 + |cre|
//                      + 6 X^5 Y + 20 X^3 Y^3 + 6 X Y^5 + |cim|);
// L = ((|z| + r)^6 - |z|^6) / r.
template <>
StepBound BoundOf<6>(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = x2 * x2 * x2 + 15 * x2 * x2 * y2 + 15 * x2 * y2 * y2 + y2 * y2 * y2 + std::fabs(cre);
    const Extended xy = s.X * s.Y;
    const Extended im = 6 * x2 * x2 * xy + 20 * x2 * y2 * xy + 6 * y2 * y2 * xy + std::fabs(cim);
    return {PowerSpread(6, s.modulus, d.radius), Gamma(10) * (re + im)};
}

// z^2 - z^3. Re = (x*x - y*y) - (x*x*x - 3*x*y*y) + cre: 3*x*y*y takes 3
// products and 3 sums, K = 6; Im = 2*x*y - (3*x*x*y - y*y*y) + cim, K = 6.
// |G - F| <= gamma_6 (X^2 + Y^2 + X^3 + 3 X Y^2 + |cre| + 2 X Y + 3 X^2 Y + Y^3 + |cim|).
// f' = 2w - 3w^2 cancels near attracting cycles, so L keeps the centre's value:
// F(z + h) - F(z) = f'(z) h + (1 - 3z) h^2 - h^3, L = |f'(z)| + r (1 + 3|z|) + r^2.
// |f'(z)| is computed as |(2x - 3(x*x - y*y), 2y - 6*x*y)|; each part is
// within gamma_4 (2R + 3R^2) of exact, so adding 8u (2R + 3R^2) bounds it.
template <>
StepBound BoundOf<7>(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = x2 + y2 + s.X * x2 + 3 * s.X * y2 + std::fabs(cre);
    const Extended im = 2 * s.X * s.Y + 3 * x2 * s.Y + s.Y * y2 + std::fabs(cim);
    const Extended ar = 2 * d.re - 3 * (d.re * d.re - d.im * d.im);
    const Extended ai = 2 * d.im - 6 * d.re * d.im;
    const Extended size = 2 * s.R + 3 * s.R * s.R;
    const Extended centre = std::sqrt(ar * ar + ai * ai) + 8 * kUnit * size;
    return {centre + d.radius * (1 + 3 * s.modulus) + d.radius * d.radius, Gamma(6) * (re + im)};
}

// The rounded |w|^3 = sqrt(x*x + y*y) * (x*x + y*y) of z^2 - |z|^3 and
// z^3 - |z|^3: the sum carries gamma_2, its square root (1 + gamma_2)^(1/2)
// (1 + u), within gamma_3, the product gamma_2 + gamma_3 + 1: a path of 6.
// Then the difference and "+ cre", K = 8.

// z^2 - |z|^3. Re = (x*x - y*y) - |w|^3 + cre, K = 8; Im = 2*x*y + cim, K = 3.
// |G - F| <= gamma_8 (X^2 + Y^2 + R^3 + |cre| + 2 X Y + |cim|).
// f_z = 2w - 1.5 |w| conj(w), f_zbar = -1.5 |w| w. On the disc
// |f_z(v) - f_z(z)| <= 2r + 1.5 (|v| r + |z| r) <= r (2 + 3R) and
// |f_zbar| <= 1.5 R^2: L = |f_z(z)| + r (2 + 3R) + 1.5 R^2.
// f_z(z) = (x (2 - 1.5 s), y (2 + 1.5 s)) with s = |z| (s within gamma_3);
// each part is within u R (8 + 12 R), so adding 20 u R (1 + R) bounds it.
template <>
StepBound BoundOf<8>(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended r2 = s.R * s.R;
    const Extended re = s.X * s.X + s.Y * s.Y + r2 * s.R + std::fabs(cre);
    const Extended im = 2 * s.X * s.Y + std::fabs(cim);
    const Extended ar = d.re * (2 - 1.5L * s.modulus);
    const Extended ai = d.im * (2 + 1.5L * s.modulus);
    const Extended centre = std::sqrt(ar * ar + ai * ai) + 20 * kUnit * s.R * (1 + s.R);
    return {centre + d.radius * (2 + 3 * s.R) + 1.5L * r2, Gamma(8) * (re + im)};
}

// z^3 - |z|^3. Re = (x*x*x - 3*x*y*y) - |w|^3 + cre, K = 8; Im = 3*x*x*y - y*y*y + cim, K = 5.
// |G - F| <= gamma_8 (X^3 + 3 X Y^2 + R^3 + |cre| + 3 X^2 Y + Y^3 + |cim|).
// f_z = 3w^2 - 1.5 |w| conj(w), f_zbar = -1.5 |w| w. On the disc
// |f_z(v) - f_z(z)| <= 3 |v^2 - z^2| + 1.5 * 2 R r <= 9 R r:
// L = |f_z(z)| + 9 R r + 1.5 R^2. f_z(z) = (3 (x*x - y*y) - 1.5 s x, 6 x y + 1.5 s y);
// each part is within 26 u R^2, so adding 40 u R^2 bounds it.
template <>
StepBound BoundOf<9>(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended r2 = s.R * s.R;
    const Extended re = s.X * x2 + 3 * s.X * y2 + r2 * s.R + std::fabs(cre);
    const Extended im = 3 * x2 * s.Y + s.Y * y2 + std::fabs(cim);
    const Extended ar = 3 * (d.re * d.re - d.im * d.im) - 1.5L * s.modulus * d.re;
    const Extended ai = 6 * d.re * d.im + 1.5L * s.modulus * d.im;
    const Extended centre = std::sqrt(ar * ar + ai * ai) + 40 * kUnit * r2;
    return {centre + 9 * s.R * d.radius + 1.5L * r2, Gamma(8) * (re + im)};
}

// A disc with its radius held at least kFloor, and its sizes.
struct HeldDisc {
    Disc disc;
    Sizes sizes;
};

[[nodiscard]] HeldDisc Held(const Disc& d) noexcept
{
    const Disc held{d.re, d.im, AtLeastFloor(d.radius)};
    return {held, SizesOf(held)};
}

[[nodiscard]] bool ClearOfEscape(const HeldDisc& h, Extended limit) noexcept
{
    // The kernel's m = re*re + im*im is within (1 + gamma_2) of |w|^2 <= R^2.
    return h.sizes.R < kLargest && limit > Up(h.sizes.R * h.sizes.R);
}

template <std::uint8_t Kind>
Disc Carry(const HeldDisc& h, Extended cre, Extended cim, Extended* lipschitz) noexcept
{
    const Disc& held = h.disc;
    const StepBound b = BoundOf<Kind>(held, h.sizes, cre, cim);
    if (lipschitz != nullptr)
        *lipschitz = b.lipschitz;
    const Extended radius = Up(AtLeastFloor(b.lipschitz * held.radius + 2 * b.rounding));
    return {Formula<Kind>::Re(held.re, held.im) + cre, Formula<Kind>::Im(held.re, held.im) + cim, radius};
}

template <std::uint8_t Kind>
Disc Carry(const Disc& d, Extended cre, Extended cim, Extended* lipschitz) noexcept
{
    return Carry<Kind>(Held(d), cre, cim, lipschitz);
}

// The disc `period` steps on from `start`; NaN radius if a disc on the way
// could reach the escape test. Each disc's sizes serve both.
template <std::uint8_t Kind>
Disc CarryAround(const Disc& start, std::int32_t period, Extended cre, Extended cim, Extended limit) noexcept
{
    Disc d = start;
    for (std::int32_t j = 0; j < period; ++j) {
        const HeldDisc h = Held(d);
        if (!ClearOfEscape(h, limit))
            return {d.re, d.im, NAN};
        d = Carry<Kind>(h, cre, cim, nullptr);
    }
    return d;
}

template <std::uint8_t Kind>
bool Traps(const Disc& start, std::int32_t period, Extended cre, Extended cim, Extended limit) noexcept
{
    if (!(start.radius >= kFloor) || period < 1)
        return false;
    return DiscInside(CarryAround<Kind>(start, period, cre, cim, limit), start);
}

// Knuth's two-sum: a + b == s + e exactly, in round to nearest without overflow.
struct TwoSum {
    Extended s, e;
};

[[nodiscard]] TwoSum Sum(Extended a, Extended b) noexcept
{
    const Extended s = a + b;
    const Extended bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// An upper bound of |a - b|, exact when the difference is.
[[nodiscard]] Extended DistanceUp(Extended a, Extended b) noexcept
{
    const TwoSum d = Sum(a, -b);
    const Extended m = std::fabs(d.s);
    return d.e == 0 ? m : std::nextafter(m, HUGE_VALL);
}

[[nodiscard]] Extended HypotUp(Extended dx, Extended dy) noexcept
{
    if (dx == 0 || dy == 0)
        return dx + dy;  // exact: one of them is zero
    constexpr Extended kSquarable = 0x1p-8000L;
    if (dx < kSquarable || dy < kSquarable)
        return Up(dx + dy);
    return Up(std::sqrt(dx * dx + dy * dy));
}

// The real step of z^d on its real axis, where every term holding
// im is a signed zero and drops out of the value.
template <std::uint8_t Kind>
Extended RealStep(Extended x, Extended cre) noexcept
{
    return Formula<Kind>::Re(x, 0.0L) + cre;
}

struct Range {
    Extended lo, hi;
};

// The evaluated real step is a chain of correctly rounded products and sums,
// each monotone in its operands: for odd powers it is non-decreasing in x,
// for even powers a non-decreasing function of |x| (rounding is symmetric
// about zero). So its ends on an interval of floats are steps of floats.
template <std::uint8_t Kind>
Range RealImage(Extended lo, Extended hi, Extended cre) noexcept
{
    if constexpr (FormulaOf(Kind).degree % 2 == 1)
        return {RealStep<Kind>(lo, cre), RealStep<Kind>(hi, cre)};
    const Extended nearest = lo <= 0 && hi >= 0 ? 0 : std::min(std::fabs(lo), std::fabs(hi));
    return {RealStep<Kind>(nearest, cre), RealStep<Kind>(std::max(std::fabs(lo), std::fabs(hi)), cre)};
}

// The kernel's m on the real axis is re*re exactly, monotone in |re|.
[[nodiscard]] bool RealClearOfEscape(Extended lo, Extended hi, Extended limit) noexcept
{
    const Extended far = std::max(std::fabs(lo), std::fabs(hi));
    return limit > far * far;
}

template <std::uint8_t Kind>
bool RealTraps(Extended lo, Extended hi, Extended cre, Extended limit) noexcept
{
    if (!(lo <= hi) || !RealClearOfEscape(lo, hi, limit))
        return false;
    const Range image = RealImage<Kind>(lo, hi, cre);
    return lo <= image.lo && image.hi <= hi;
}

// Grows the hull of the real orbit by its image until the image stays inside.
// On an even power's axis an interval holding 0 maps onto [c, step of its
// farthest end], so for c in [-2, 0] it closes on [c, c^2 + c] within a few rounds.
template <std::uint8_t Kind>
TrapResult SearchInterval(Extended lo, Extended hi, Extended cre, Extended limit) noexcept
{
    constexpr std::int32_t kRounds = 12;
    for (std::int32_t round = 0; round < kRounds; ++round) {
        if (RealTraps<Kind>(lo, hi, cre, limit))
            return {true, 2 * round + 2};
        if (!RealClearOfEscape(lo, hi, limit))
            return {false, 2 * round + 2};
        const Range image = RealImage<Kind>(lo, hi, cre);
        lo = std::min(lo, image.lo);
        hi = std::max(hi, image.hi);
    }
    return {false, 2 * kRounds};
}

template <std::uint8_t Kind>
Disc StepsOn(Disc z, std::int32_t steps, Extended cre, Extended cim) noexcept
{
    for (std::int32_t j = 0; j < steps; ++j) {
        const Extended re = Formula<Kind>::Re(z.re, z.im) + cre;
        z.im = Formula<Kind>::Im(z.re, z.im) + cim;
        z.re = re;
    }
    return z;
}

// A period carried with the radius held at the floor: the product k of the
// L, the rounding gathered (end.radius) and where the centre ends. They only
// choose the disc to try, so for a polynomial step k is the product of |f'|
// along the period, in double precision, and the rounding twice the period
// times that of the first step: a plain step each instead of a carried disc.
struct Estimate {
    Extended contraction;
    Disc end;
};

template <std::uint8_t Kind>
Estimate Estimated(const Disc& start, std::int32_t period, Extended cre, Extended cim) noexcept
{
    if constexpr (FormulaOf(Kind).mapClass == MapClass::Polynomial) {
        const HeldDisc first = Held({start.re, start.im, 0});
        const Extended rounding = BoundOf<Kind>(first.disc, first.sizes, cre, cim).rounding;
        double product = 1;
        Extended re = start.re, im = start.im;
        for (std::int32_t j = 0; j < period; ++j) {
            product *= SquaredDerivative<Kind>(static_cast<double>(re), static_cast<double>(im));
            const Extended nre = Formula<Kind>::Re(re, im) + cre;
            im = Formula<Kind>::Im(re, im) + cim;
            re = nre;
        }
        return {std::sqrt(static_cast<Extended>(product)), {re, im, 2 * static_cast<Extended>(period) * rounding}};
    } else {
        Estimate e{1, {start.re, start.im, 0}};
        for (std::int32_t j = 0; j < period; ++j) {
            Extended lipschitz = 0;
            e.end = Carry<Kind>(e.end, cre, cim, &lipschitz);
            e.contraction *= lipschitz;
        }
        return e;
    }
}

// |a - b| for choosing a disc, not for a bound: no scaling against overflow,
// which distances of at most a few units cannot reach.
[[nodiscard]] Extended Distance(const Disc& a, const Disc& b) noexcept
{
    const Extended dx = a.re - b.re, dy = a.im - b.im;
    return std::sqrt(dx * dx + dy * dy);
}

// The limit of a sequence whose differences shrink by a constant complex
// ratio: from z0, z1 = z0 + b and z2 = z1 + a it is z0 + b^2 / (b - a).
// False if that is undefined.
[[nodiscard]] bool Extrapolated(const Disc& z0, const Disc& z1, const Disc& z2, Disc& limitPoint) noexcept
{
    const Extended br = z1.re - z0.re, bi = z1.im - z0.im;
    const Extended ur = br - (z2.re - z1.re), ui = bi - (z2.im - z1.im);
    const Extended sr = br * br - bi * bi, si = 2 * br * bi;
    const Extended norm = ur * ur + ui * ui;
    if (!(norm > 0))
        return false;
    limitPoint = {z0.re + (sr * ur + si * ui) / norm, z0.im + (si * ur - sr * ui) / norm, 0};
    return std::isfinite(limitPoint.re) && std::isfinite(limitPoint.im);
}

// The disc to try: about the iterate itself with twice the radius at which
// contraction and gap balance, 2 (g + e) / (1 - k); or, when smaller, about
// the point the orbit converges to (the gap there is far smaller) with a
// radius that still holds the iterate.
template <std::uint8_t Kind>
Disc ChooseStart(const Disc& z0, const Estimate& e, std::int32_t period, Extended cre, Extended cim) noexcept
{
    const Extended room = 1 - e.contraction;
    Disc start{z0.re, z0.im, AtLeastFloor(2 * (Distance(e.end, z0) + e.end.radius) / room)};
    Disc centre;
    if (!Extrapolated(z0, e.end, StepsOn<Kind>(e.end, period, cre, cim), centre))
        return start;
    const Extended gap = Distance(StepsOn<Kind>(centre, period, cre, cim), centre);
    const Extended radius = 1.0625L * std::max(Distance(z0, centre), 2 * (gap + e.end.radius) / room);
    if (radius < start.radius)
        start = {centre.re, centre.im, AtLeastFloor(radius)};
    return start;
}

// A failed try tells how the carried radius grows beyond e + k r: by q r^2.
// The radius a try needs shrinks by about k a period, and a try is likely to
// succeed below (1 - k) / 2q; the kernel waits a quarter of the time to that.
[[nodiscard]] std::int32_t WaitAfter(const Estimate& e, const Disc& start, const Disc& end,
                                     std::int32_t period) noexcept
{
    const Extended k = e.contraction;
    const Extended q = (end.radius - e.end.radius - k * start.radius) / (start.radius * start.radius);
    const Extended periods = std::log(start.radius * 2 * q / (1 - k)) / -std::log(k);
    const Extended wait = periods * period / 4;
    return wait > 0 && wait < (1 << 30) ? static_cast<std::int32_t>(wait) : 0;
}

template <std::uint8_t Kind>
TrapResult SearchDisc(const TrapQuery& q, Extended cre, Extended cim, Extended limit) noexcept
{
    if (!(q.squaredContraction < 1))
        return {false, 0, 0};
    const Disc z0{q.re, q.im, 0};
    const Estimate e = Estimated<Kind>(z0, q.period, cre, cim);
    if (!(e.contraction < 1))
        return {false, q.period, 0};
    const Disc start = ChooseStart<Kind>(z0, e, q.period, cre, cim);
    const Disc end = CarryAround<Kind>(start, q.period, cre, cim, limit);
    if (DiscInside(end, start) && DiscInside(z0, start))
        return {true, 4 * q.period, 0};
    return {false, 4 * q.period, WaitAfter(e, start, end, q.period)};
}

template <std::uint8_t Kind>
TrapResult Search(const TrapQuery& q, Extended cre, Extended cim, Extended limit) noexcept
{
    TrapResult interval;
    if constexpr (HasIntervalTrap(Kind)) {
        if (q.real) {
            interval = SearchInterval<Kind>(std::min(q.lowRe, q.re), std::max(q.highRe, q.re), cre, limit);
            if (interval.proven)
                return interval;
        }
    }
    if (q.period < 1)
        return interval;
    TrapResult disc = SearchDisc<Kind>(q, cre, cim, limit);
    disc.work += interval.work;
    return disc;
}

}  // namespace

bool DiscInside(const Disc& inner, const Disc& outer) noexcept
{
    if (!(inner.radius >= 0) || !(outer.radius >= 0))
        return false;
    const Extended distance = HypotUp(DistanceUp(inner.re, outer.re), DistanceUp(inner.im, outer.im));
    // distance + inner.radius <= outer.radius, decided exactly.
    const TwoSum reach = Sum(distance, inner.radius);
    return reach.s < outer.radius || (reach.s == outer.radius && reach.e <= 0);
}

Disc CarryDisc(std::uint8_t kind, const Disc& d, Extended cre, Extended cim) noexcept
{
    Disc out{0, 0, NAN};
    WithKind(kind, [&]<std::uint8_t K>() {
        if constexpr (HasDiscTrap(K))
            out = Carry<K>(d, cre, cim, nullptr);
    });
    return out;
}

bool DiscTraps(std::uint8_t kind, const Disc& start, std::int32_t period, Extended cre, Extended cim,
               Extended limit) noexcept
{
    bool traps = false;
    WithKind(kind, [&]<std::uint8_t K>() {
        if constexpr (HasDiscTrap(K))
            traps = Traps<K>(start, period, cre, cim, limit);
    });
    return traps;
}

bool IntervalTraps(std::uint8_t kind, Extended lo, Extended hi, Extended cre, Extended limit) noexcept
{
    bool traps = false;
    WithKind(kind, [&]<std::uint8_t K>() {
        if constexpr (HasIntervalTrap(K))
            traps = RealTraps<K>(lo, hi, cre, limit);
    });
    return traps;
}

TrapResult ProveNeverEscapes(const TrapQuery& q, Extended cre, Extended cim, Extended limit) noexcept
{
    TrapResult result;
    WithKind(q.kind, [&]<std::uint8_t K>() {
        if constexpr (HasDiscTrap(K))
            result = Search<K>(q, cre, cim, limit);
    });
    return result;
}

}  // namespace zorvix
