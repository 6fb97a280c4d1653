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
// |w| <= R = |z| + r. The spread of the exact map is at most L r, with L a
// bound of the derivative's norm on the disc (|f'| for holomorphic f; for
// f(z, zbar) the real-linear map h -> f_z h + f_zbar conj(h), whose norm is
// |f_z| + |f_zbar|). A carried radius is L r + 2 |G - F|: the centre's own
// step is rounded too.
constexpr Extended kUnit = 0x1p-64L;

constexpr Extended Gamma(int roundings) noexcept { return (roundings + 1) * kUnit; }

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

[[nodiscard]] Extended Up(Extended v) noexcept { return v * kMargin; }

// NaN stays NaN, so that a proof it reaches fails.
[[nodiscard]] Extended AtLeastFloor(Extended v) noexcept { return v < kFloor ? kFloor : v; }

struct Sizes {
    Extended X, Y, R;
};

[[nodiscard]] Sizes SizesOf(const Disc& d) noexcept
{
    const Extended x = std::fabs(d.re);
    const Extended y = std::fabs(d.im);
    return {x + d.radius, y + d.radius, std::sqrt(x * x + y * y) + d.radius};
}

struct StepBound {
    Extended lipschitz;  // L: |F(v) - F(w)| <= L |v - w| on the disc
    Extended rounding;   // |G(w) - F(w)| on the disc
};

template <std::uint8_t Kind>
StepBound BoundOf(const Disc& d, const Sizes& s, Extended cre, Extended cim) noexcept;

// z^2. Re = (x*x - y*y) + cre: longest path 3 roundings; Im = 2*x*y + cim: 2
// (2*x is exact, counted anyway as a third).
// |G - F| <= gamma_3 (X^2 + Y^2 + |cre|) + gamma_3 (2 X Y + |cim|); f' = 2w, L = 2R.
template <>
StepBound BoundOf<2>(const Disc&, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended re = s.X * s.X + s.Y * s.Y + std::fabs(cre);
    const Extended im = 2 * s.X * s.Y + std::fabs(cim);
    return {2 * s.R, Gamma(3) * (re + im)};
}

// z^3. Re = x*x*x - 3*x*y*y + cre: 3*x*y*y takes 3 products, a difference and
// the sum, K = 5; Im = 3*x*x*y - y*y*y + cim, K = 5.
// |G - F| <= gamma_5 (X^3 + 3 X Y^2 + |cre| + 3 X^2 Y + Y^3 + |cim|); f' = 3w^2, L = 3R^2.
template <>
StepBound BoundOf<3>(const Disc&, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = s.X * x2 + 3 * s.X * y2 + std::fabs(cre);
    const Extended im = 3 * x2 * s.Y + s.Y * y2 + std::fabs(cim);
    return {3 * s.R * s.R, Gamma(5) * (re + im)};
}

// z^4. Re = (x^4 - 6 x^2 y^2) + y^4 + cre: 6*x*x*y*y takes 4 products and 3
// sums, K = 7; Im = 4 x^3 y - 4 x y^3 + cim: 4 products and 2 sums, K = 6.
// |G - F| <= gamma_7 (X^4 + 6 X^2 Y^2 + Y^4 + |cre| + 4 X^3 Y + 4 X Y^3 + |cim|);
// f' = 4w^3, L = 4R^3.
template <>
StepBound BoundOf<4>(const Disc&, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = x2 * x2 + 6 * x2 * y2 + y2 * y2 + std::fabs(cre);
    const Extended im = 4 * x2 * s.X * s.Y + 4 * s.X * y2 * s.Y + std::fabs(cim);
    return {4 * s.R * s.R * s.R, Gamma(7) * (re + im)};
}

// z^5. Re = (x^5 - 10 x^3 y^2) + 5 x y^4 + cre: 10*x*x*x*y*y takes 5 products
// and 3 sums, K = 8; Im = (5 x^4 y - 10 x^2 y^3) + y^5 + cim, K = 8.
// |G - F| <= gamma_8 (X^5 + 10 X^3 Y^2 + 5 X Y^4 + |cre| + 5 X^4 Y + 10 X^2 Y^3 + Y^5 + |cim|);
// f' = 5w^4, L = 5R^4.
template <>
StepBound BoundOf<5>(const Disc&, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = x2 * x2 * s.X + 10 * x2 * s.X * y2 + 5 * s.X * y2 * y2 + std::fabs(cre);
    const Extended im = 5 * x2 * x2 * s.Y + 10 * x2 * y2 * s.Y + y2 * y2 * s.Y + std::fabs(cim);
    const Extended r2 = s.R * s.R;
    return {5 * r2 * r2, Gamma(8) * (re + im)};
}

// z^6. Re = ((x^6 - 15 x^4 y^2) + 15 x^2 y^4) - y^6 + cre: 15*x*x*x*x*y*y
// takes 6 products and 4 sums, K = 10; Im = (6 x^5 y - 20 x^3 y^3) + 6 x y^5
// + cim: 6 products and 3 sums, K = 9.
// |G - F| <= gamma_10 (X^6 + 15 X^4 Y^2 + 15 X^2 Y^4 + Y^6 + |cre|
//                      + 6 X^5 Y + 20 X^3 Y^3 + 6 X Y^5 + |cim|); f' = 6w^5, L = 6R^5.
template <>
StepBound BoundOf<6>(const Disc&, const Sizes& s, Extended cre, Extended cim) noexcept
{
    const Extended x2 = s.X * s.X;
    const Extended y2 = s.Y * s.Y;
    const Extended re = x2 * x2 * x2 + 15 * x2 * x2 * y2 + 15 * x2 * y2 * y2 + y2 * y2 * y2 + std::fabs(cre);
    const Extended xy = s.X * s.Y;
    const Extended im = 6 * x2 * x2 * xy + 20 * x2 * y2 * xy + 6 * y2 * y2 * xy + std::fabs(cim);
    const Extended r2 = s.R * s.R;
    return {6 * r2 * r2 * s.R, Gamma(10) * (re + im)};
}

// z^2 - z^3. Re = (x*x - y*y) - (x*x*x - 3*x*y*y) + cre: 3*x*y*y takes 3
// products and 3 sums, K = 6; Im = 2*x*y - (3*x*x*y - y*y*y) + cim, K = 6.
// |G - F| <= gamma_6 (X^2 + Y^2 + X^3 + 3 X Y^2 + |cre| + 2 X Y + 3 X^2 Y + Y^3 + |cim|).
// f' = 2w - 3w^2 cancels near attracting cycles, so L keeps the centre's value:
// |f'(v) - f'(z)| <= 2r + 3r |v + z| <= r (2 + 6R), L = |f'(z)| + r (2 + 6R).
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
    return {centre + d.radius * (2 + 6 * s.R), Gamma(6) * (re + im)};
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
    const Extended modulus = std::sqrt(d.re * d.re + d.im * d.im);
    const Extended ar = d.re * (2 - 1.5L * modulus);
    const Extended ai = d.im * (2 + 1.5L * modulus);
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
    const Extended modulus = std::sqrt(d.re * d.re + d.im * d.im);
    const Extended ar = 3 * (d.re * d.re - d.im * d.im) - 1.5L * modulus * d.re;
    const Extended ai = 6 * d.re * d.im + 1.5L * modulus * d.im;
    const Extended centre = std::sqrt(ar * ar + ai * ai) + 40 * kUnit * r2;
    return {centre + 9 * s.R * d.radius + 1.5L * r2, Gamma(8) * (re + im)};
}


[[nodiscard]] bool ClearOfEscape(const Disc& d, Extended limit) noexcept
{
    // The kernel's m = re*re + im*im is within (1 + gamma_2) of |w|^2 <= R^2.
    const Sizes s = SizesOf({d.re, d.im, AtLeastFloor(d.radius)});
    return s.R < kLargest && limit > Up(s.R * s.R);
}

template <std::uint8_t Kind>
Disc Carry(const Disc& d, Extended cre, Extended cim, Extended* lipschitz) noexcept
{
    const Disc held{d.re, d.im, AtLeastFloor(d.radius)};
    const StepBound b = BoundOf<Kind>(held, SizesOf(held), cre, cim);
    if (lipschitz != nullptr)
        *lipschitz = b.lipschitz;
    const Extended radius = Up(AtLeastFloor(b.lipschitz * held.radius + 2 * b.rounding));
    return {Formula<Kind>::Re(d.re, d.im) + cre, Formula<Kind>::Im(d.re, d.im) + cim, radius};
}

template <std::uint8_t Kind>
bool Traps(const Disc& start, std::int32_t period, Extended cre, Extended cim, Extended limit) noexcept
{
    if (!(start.radius >= kFloor) || period < 1)
        return false;
    Disc d = start;
    for (std::int32_t j = 0; j < period; ++j) {
        if (!ClearOfEscape(d, limit))
            return false;
        d = Carry<Kind>(d, cre, cim, nullptr);
    }
    return DiscInside(d, start);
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

// The real step of z^2 ... z^6 on its real axis, where every term holding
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
    if constexpr (Kind % 2 == 1)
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

// One pass with the radius held at the floor estimates the period's
// contraction (the product of the L) and the rounding it gathers; the trap is
// then tried with twice the radius at which the two balance.
template <std::uint8_t Kind>
TrapResult SearchDisc(const TrapQuery& q, Extended cre, Extended cim, Extended limit) noexcept
{
    Disc d{q.re, q.im, 0};
    Extended contraction = 1;
    for (std::int32_t j = 0; j < q.period; ++j) {
        Extended lipschitz = 0;
        d = Carry<Kind>(d, cre, cim, &lipschitz);
        contraction *= lipschitz;
    }
    if (!(contraction < 0.999L))
        return {false, q.period};
    const Extended gap = std::hypot(d.re - q.re, d.im - q.im) + d.radius;
    const Extended radius = AtLeastFloor(2 * gap / (1 - contraction));
    return {Traps<Kind>({q.re, q.im, radius}, q.period, cre, cim, limit), 2 * q.period};
}

template <std::uint8_t Kind>
TrapResult Search(const TrapQuery& q, Extended cre, Extended cim, Extended limit) noexcept
{
    TrapResult interval;
    if constexpr (Kind <= 6) {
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
        if constexpr (K <= 6)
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
