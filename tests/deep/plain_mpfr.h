// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tests' own plain MPFR kernel, a few lines long and sharing nothing with
// the certified kernels but MPFR, and the views they are checked on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "deep/disc_kernel.h"
#include "deep/exact_decimal.h"
#include "engine/formula_table.h"

namespace zorvix {

// z := f(z) + c in MPFR at one precision, rounding to nearest, no bounds.
inline std::int32_t PlainMpfrCount(const ExactOrbitInputs& in, mpfr_prec_t p)
{
    MpReal x(p), y(p), cx(p), cy(p), a(p), b(p), t(p), u(p), m(p);
    mpfr_set_q(x.get(), in.z0re.get(), MPFR_RNDN);
    mpfr_set_q(y.get(), in.z0im.get(), MPFR_RNDN);
    mpfr_set_q(cx.get(), in.cre.get(), MPFR_RNDN);
    mpfr_set_q(cy.get(), in.cim.get(), MPFR_RNDN);
    const FormulaRow& row = FormulaOf(in.kind);
    const int power = row.mapClass == MapClass::Polynomial ? (row.kind == 7 ? 2 : row.degree) : (row.kind == 9 ? 3 : 2);
    for (std::int32_t n = 0; n < in.nmax; ++n) {
        mpfr_hypot(m.get(), x.get(), y.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(m.get(), 2) >= 0)
            return n;
        // (a, b) = z^power
        mpfr_set(a.get(), x.get(), MPFR_RNDN);
        mpfr_set(b.get(), y.get(), MPFR_RNDN);
        for (int k = 1; k < power; ++k) {
            mpfr_mul(t.get(), a.get(), x.get(), MPFR_RNDN);
            mpfr_mul(u.get(), b.get(), y.get(), MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul(u.get(), a.get(), y.get(), MPFR_RNDN);
            mpfr_fma(b.get(), b.get(), x.get(), u.get(), MPFR_RNDN);
            mpfr_set(a.get(), t.get(), MPFR_RNDN);
        }
        if (row.kind == 7) {  // z^2 - z^3 = z^2 (1 - z)
            mpfr_ui_sub(t.get(), 1, x.get(), MPFR_RNDN);
            mpfr_neg(u.get(), y.get(), MPFR_RNDN);
            mpfr_mul(m.get(), a.get(), t.get(), MPFR_RNDN);
            mpfr_fms(m.get(), b.get(), u.get(), m.get(), MPFR_RNDN);
            mpfr_neg(m.get(), m.get(), MPFR_RNDN);
            mpfr_mul(b.get(), b.get(), t.get(), MPFR_RNDN);
            mpfr_fma(b.get(), a.get(), u.get(), b.get(), MPFR_RNDN);
            mpfr_set(a.get(), m.get(), MPFR_RNDN);
        } else if (row.mapClass == MapClass::NotHolomorphic) {
            mpfr_hypot(m.get(), x.get(), y.get(), MPFR_RNDN);
            mpfr_pow_ui(m.get(), m.get(), 3, MPFR_RNDN);
            mpfr_sub(a.get(), a.get(), m.get(), MPFR_RNDN);
        } else if (row.mapClass == MapClass::Transcendental) {
            mpfr_sin(t.get(), x.get(), MPFR_RNDN);
            mpfr_cosh(u.get(), y.get(), MPFR_RNDN);
            mpfr_mul(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_sub(a.get(), a.get(), t.get(), MPFR_RNDN);
            mpfr_cos(t.get(), x.get(), MPFR_RNDN);
            mpfr_sinh(u.get(), y.get(), MPFR_RNDN);
            mpfr_mul(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_sub(b.get(), b.get(), t.get(), MPFR_RNDN);
        }
        mpfr_add(x.get(), a.get(), cx.get(), MPFR_RNDN);
        mpfr_add(y.get(), b.get(), cy.get(), MPFR_RNDN);
    }
    return in.nmax;
}

struct View {
    const char* name;
    std::uint8_t kind;
    const char* re;
    const char* im;
    const char* halfWidth;
    std::int32_t nmax;
    const char* z0re = "0";
    const char* z0im = "0";
    // Bits the orbit's growth costs: what the plain kernel needs beyond the view's depth.
    mpfr_prec_t growthBits = 64;
};

inline void PrintTo(const View& v, std::ostream* os)
{
    *os << v.name;
}

inline MpRational Rational(const char* text)
{
    return RationalOf(text).value();
}

// Pixel (x, y) of a W x H picture: re = RE + HW (2x - W) / W, im = IM + HH (H - 2y) / H, with HH = HW H / W.
inline void PixelPoint(const View& v, int x, int y, int w, int h, ExactOrbitInputs& in)
{
    const MpRational hw = Rational(v.halfWidth);
    MpRational step;
    mpq_set_si(step.get(), 2 * x - w, static_cast<unsigned long>(w));
    mpq_mul(step.get(), step.get(), hw.get());
    mpq_add(in.cre.get(), Rational(v.re).get(), step.get());
    mpq_set_si(step.get(), h - 2 * y, static_cast<unsigned long>(w));
    mpq_mul(step.get(), step.get(), hw.get());
    mpq_add(in.cim.get(), Rational(v.im).get(), step.get());
}

// Bits to tell the pixels apart, with a margin.
inline mpfr_prec_t PrecisionFor(const View& v)
{
    const auto depthBits = static_cast<mpfr_prec_t>(
        std::ceil(-static_cast<double>(ExactDecimal::Parse(v.halfWidth)->LeadingExponent()) * std::log2(10.0)));
    return std::max<mpfr_prec_t>(64, depthBits + 64);
}

inline ExactOrbitInputs PixelInputs(const View& v, int x, int y, int w, int h)
{
    ExactOrbitInputs in;
    in.kind = v.kind;
    in.nmax = v.nmax;
    mpq_set(in.z0re.get(), Rational(v.z0re).get());
    mpq_set(in.z0im.get(), Rational(v.z0im).get());
    PixelPoint(v, x, y, w, h, in);
    return in;
}

inline std::vector<View> CheckedViews()
{
    return {// Near the Misiurewicz point c = i every depth shows count bands.
            View{"z2_i_1e20", 2, "0.000000000000000000003", "1", "1e-20", 2000},
            View{"z2_i_1e100", 2, "3e-101", "1", "1e-100", 3000},
            View{"z2_i_1e300", 2, "3e-301", "1.0000000000000000000000000000000000001", "1e-300", 4000},
            View{"z2_i_1e1000", 2, "3e-1001", "1", "1e-1000", 4000},
            View{"z2_real_axis", 2, "-1.40115518909205", "0", "1e-20", 5000},
            View{"z2_z0", 2, "-0.789", "-0.1393", "1e-20", 5000, "0.1", "0.05"},
            View{"z3", 3, "-0.609", "-0.4993", "1e-25", 3000},
            View{"z4", 4, "-1.119", "-0.0293", "1e-25", 3000},
            View{"z5", 5, "-0.809", "0.7007", "1e-25", 3000},
            View{"z6", 6, "-0.349", "-0.7793", "1e-25", 3000},
            View{"z2_minus_z3", 7, "-0.829", "0.0807", "1e-25", 3000},
            View{"z2_minus_abs3", 8, "-0.629", "-0.0093", "1e-25", 3000},
            View{"z3_minus_abs3", 9, "-0.489", "0.9207", "1e-25", 3000, "0", "0", 1024},
            View{"z2_minus_sin", 10, "-0.539", "-0.0493", "1e-25", 3000}};
}

inline std::string ViewName(const ::testing::TestParamInfo<View>& info)
{
    return info.param.name;
}

}  // namespace zorvix
