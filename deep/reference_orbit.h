// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One orbit computed in MPFR discs, for pixels to follow as small
// differences in 80-bit numbers. For a polynomial map f, a pixel's z = Z + d
// steps as d' = sum over j of B_j(Z) d^j + dc, with B_j(Z) = f^(j)(Z) / j!.
// The table holds Z and the B_j rounded to long double, each with a bound on
// its distance from the true value at the true reference point.

#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

#include "deep/mp.h"
#include "engine/stop_flag.h"

namespace zorvix {

using Complex80 = std::complex<long double>;

// The longest reference orbit kept: about 200 MB for z^2. Pixels that go on
// longer start it again from its beginning, which is always valid.
inline constexpr std::int32_t MaxReferenceLength = 1 << 22;

class ReferenceOrbit {
public:
    // The orbit of z0 under z -> f(z) + c for c = (cre, cim) rounded to
    // `precision` bits (ReferenceRe/Im give the exact point), for at most
    // nmax + 1 values or until it leaves |z| < 2. Only polynomial kinds.
    // Where MPFR's own error would outgrow the rounding to long double, the
    // precision doubles, up to maxPrecision; there the orbit ends early.
    // Once `stop` is set the orbit ends where it is, and Stopped() says so;
    // `progress` hears of the steps done now and then.
    ReferenceOrbit(std::uint8_t kind, mpq_srcptr z0re, mpq_srcptr z0im, mpq_srcptr cre, mpq_srcptr cim,
                   std::int32_t nmax, mpfr_prec_t precision, mpfr_prec_t maxPrecision, const StopFlag* stop = nullptr,
                   const std::function<void(std::int64_t)>& progress = {});

    [[nodiscard]] bool Stopped() const noexcept { return m_stopped; }

    [[nodiscard]] std::int32_t Length() const noexcept { return static_cast<std::int32_t>(m_z.size()); }
    [[nodiscard]] int Degree() const noexcept { return m_degree; }
    [[nodiscard]] std::uint8_t Kind() const noexcept { return m_kind; }
    [[nodiscard]] mpfr_prec_t Precision() const noexcept { return m_precision; }
    [[nodiscard]] const Complex80& Z(std::int32_t n) const noexcept { return m_z[static_cast<std::size_t>(n)]; }
    // An upper bound of |Z_n - true Z_n|.
    [[nodiscard]] long double ZError(std::int32_t n) const noexcept { return m_zError[static_cast<std::size_t>(n)]; }
    // B_j(Z_n) for j = 1 ... Degree(), defined for n + 1 < Length(); z^2 has
    // none (B_1 = 2Z, B_2 = 1 need no table).
    [[nodiscard]] const Complex80* B(std::int32_t n) const noexcept
    {
        return &m_b[static_cast<std::size_t>(n) * static_cast<std::size_t>(m_degree)];
    }
    // Upper bounds of |B_j| and of its distance from the true coefficient.
    [[nodiscard]] const long double* BAbs(std::int32_t n) const noexcept
    {
        return &m_bAbs[static_cast<std::size_t>(n) * static_cast<std::size_t>(m_degree)];
    }
    [[nodiscard]] const long double* BError(std::int32_t n) const noexcept
    {
        return &m_bError[static_cast<std::size_t>(n) * static_cast<std::size_t>(m_degree)];
    }
    [[nodiscard]] mpq_srcptr ReferenceRe() const noexcept { return m_cre.get(); }
    [[nodiscard]] mpq_srcptr ReferenceIm() const noexcept { return m_cim.get(); }

private:
    // False as soon as the orbit is no longer precise, unless this is the last try.
    bool Compute(mpq_srcptr z0re, mpq_srcptr z0im, mpq_srcptr cre, mpq_srcptr cim, std::int32_t nmax,
                 mpfr_prec_t precision, bool last, const std::function<void(std::int64_t)>& progress);

    std::uint8_t m_kind = 2;
    int m_degree = 0;
    mpfr_prec_t m_precision = 0;
    const StopFlag* m_stop = nullptr;
    bool m_stopped = false;
    std::vector<Complex80> m_z;
    std::vector<long double> m_zError;
    std::vector<Complex80> m_b;
    std::vector<long double> m_bAbs;
    std::vector<long double> m_bError;
    MpRational m_cre, m_cim;
};

}  // namespace zorvix
