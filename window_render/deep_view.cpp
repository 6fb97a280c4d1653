// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/deep_view.h"

#include "engine/escape.h"
#include "engine/types.h"

namespace zorvix {
namespace {

// Holds a view as exact decimals beside the 80-bit values kept in the state, so that zooming can
// go on once neighbouring pixels no longer have distinct 80-bit coordinates. DeepViewOf starts
// such a view from the state, ZoomDeep moves and scales it through rationals, and ExactViewOf adds
// formula, start value and limit for counting.
constexpr std::int32_t Width = 400;
constexpr std::int32_t Height = 300;
constexpr std::int64_t DeepestHalf = -4000;  // as zorvix-render takes them
constexpr std::int64_t ExtraDigits = 40;

Extended Nearest(const ExactDecimal& d)
{
    MpRational q;
    d.ToRational(q.get());
    // 64 bits is the significand of the 80-bit format, so the value is rounded here and the
    // conversion below does not round it again within that format's exponent range.
    MpReal r(64);
    mpfr_set_q(r.get(), q.get(), MPFR_RNDN);
    return mpfr_get_ld(r.get(), MPFR_RNDN);
}

// centre + half (2k - n) / n, exactly.
void Spread(mpq_ptr out, const ExactDecimal& centre, const ExactDecimal& half, std::int64_t k, std::int64_t n)
{
    MpRational c, h;
    centre.ToRational(c.get());
    half.ToRational(h.get());
    // The callers pass k with the doubling and subtraction already done, so the result is centre +
    // half * k / n.
    mpq_set_si(out, static_cast<long>(k), static_cast<unsigned long>(n));
    mpq_mul(out, out, h.get());
    mpq_add(out, out, c.get());
}

// The choice's factor as a decimal: the shrinking and growing factors that
// have one exactly, and 4/3 as its 80-bit value.
ExactDecimal DeepFactor(Scaling choice)
{
    switch (choice) {
    case Scaling::OneTenth: return *ExactDecimal::Parse("0.1");
    case Scaling::OneFifth: return *ExactDecimal::Parse("0.2");
    case Scaling::Half: return *ExactDecimal::Parse("0.5");
    case Scaling::ThreeQuarters: return *ExactDecimal::Parse("0.75");
    case Scaling::Ten: return *ExactDecimal::Parse("10");
    case Scaling::Five: return *ExactDecimal::Parse("5");
    case Scaling::Two: return *ExactDecimal::Parse("2");
    case Scaling::FourThirds:
    case Scaling::None: break;
    }
    return ExactDecimal::Of(ScalingFactor(choice));
}

// d times the factor: a finite decimal, exact up to a thousand digits.
ExactDecimal Times(const ExactDecimal& d, const ExactDecimal& factor)
{
    MpRational a, b;
    d.ToRational(a.get());
    factor.ToRational(b.get());
    mpq_mul(a.get(), a.get(), b.get());
    // The cut-off is set relative to the product's own size, so tiny half sizes keep as many
    // digits as large ones.
    return *ExactDecimal::Nearest(a.get(), d.LeadingExponent() + factor.LeadingExponent() - 1000);
}

void Hold(DeepView& v, ExplorationState& s)
{
    // View and state get the same rounded value in one step. Shows compares them bit for bit, so a
    // difference here would end the deep view at once.
    s.Pxc = v.Pxc = Nearest(v.re);
    s.Pyc = v.Pyc = Nearest(v.im);
    s.dP = v.dP = Nearest(v.halfWidth);
    s.dPy = v.dPy = Nearest(v.halfHeight);
}

}  // namespace

bool DeepView::Shows(const ExplorationState& s) const noexcept
{
    return SameBits(s.Pxc, Pxc) && SameBits(s.Pyc, Pyc) && SameBits(s.dP, dP) && SameBits(s.dPy, dPy);
}

bool PastEightyBits(const ExplorationState& s) noexcept
{
    // ComputeMainWindow writes its results into the state it is given, so it works on a copy.
    ExplorationState probe = s;
    ComputeMainWindow(probe);
    // Each column must lie strictly right of the one before. The negated comparison also reports a
    // NaN as past the reach.
    for (std::int32_t x = 1; x < Width; ++x)
        if (!(PixelToPlane(static_cast<Coord16>(x), probe.ViewX0, probe.StepX, probe.Xmin)
              > PixelToPlane(static_cast<Coord16>(x - 1), probe.ViewX0, probe.StepX, probe.Xmin)))
            return true;
    // The imaginary part falls as y grows, so here the order is reversed.
    for (std::int32_t y = 1; y < Height; ++y)
        if (!(PixelToPlane(static_cast<Coord16>(y), probe.ViewY0, probe.StepY, probe.Ymin)
              < PixelToPlane(static_cast<Coord16>(y - 1), probe.ViewY0, probe.StepY, probe.Ymin)))
            return true;
    return false;
}

DeepView DeepViewOf(const ExplorationState& s)
{
    return {ExactDecimal::Of(s.Pxc),
            ExactDecimal::Of(s.Pyc),
            ExactDecimal::Of(s.dP),
            ExactDecimal::Of(s.dPy),
            s.Pxc,
            s.Pyc,
            s.dP,
            s.dPy};
}

void ZoomDeep(DeepView& v, ExplorationState& s, int x, int y, Scaling choice)
{
    MpRational re, im;
    // The centre is moved with the old half sizes, because the click refers to the view before
    // scaling. x = 200 gives 0 and keeps re, x = 0 gives -400/400 and lands on the left edge, and
    // y = 0 gives 300/300, the top edge.
    Spread(re.get(), v.re, v.halfWidth, 2 * std::int64_t{x} - Width, Width);
    Spread(im.get(), v.im, v.halfHeight, Height - 2 * std::int64_t{y}, Height);
    // With leading exponents -50 and -51 the centre is rounded at -91. The minimum with 0 keeps
    // the cut from rising above the units when the half sizes are huge.
    const std::int64_t finest = std::min(v.halfWidth.LeadingExponent(), v.halfHeight.LeadingExponent());
    v.re = *ExactDecimal::Nearest(re.get(), std::min<std::int64_t>(0, finest - ExtraDigits));
    v.im = *ExactDecimal::Nearest(im.get(), std::min<std::int64_t>(0, finest - ExtraDigits));
    const bool shrinks = ScalingShrinks(choice);
    // A half-width with leading exponent -3998 may still shrink, one at -3999 may not. The centre
    // has moved either way, and growing is not limited.
    if (choice != Scaling::None && (!shrinks || v.halfWidth.LeadingExponent() > DeepestHalf + 1)) {
        v.halfWidth = Times(v.halfWidth, DeepFactor(choice));
        v.halfHeight = Times(v.halfHeight, DeepFactor(choice));
    }
    Hold(v, s);
}

ExactView ExactViewOf(const DeepView& v, const ExplorationState& s)
{
    ExactView e;
    e.kind = s.FractalKind;
    e.re = v.re;
    e.im = v.im;
    e.halfWidth = v.halfWidth;
    e.halfHeight = v.halfHeight;
    e.z0re = ExactDecimal::Of(s.Xo);
    e.z0im = ExactDecimal::Of(s.Yo);
    e.nmax = s.Nmax;
    e.width = Width;
    e.height = Height;
    return e;
}

}  // namespace zorvix
