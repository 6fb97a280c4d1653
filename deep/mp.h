// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Owners of MPFR and GMP values: initialised on construction, cleared on
// destruction, movable by swapping.

#include <gmp.h>
#include <mpfr.h>
#include <utility>

namespace zorvix {

// Lets MPFR reals and GMP rationals be held, copied and moved like ordinary values, with each
// object owning one initialised number for its whole life. A real carries its own precision, and
// copying or moving takes over the source's precision along with its value. The get methods lend
// the raw pointer to library calls, which must not clear it.
class MpReal {
public:
    explicit MpReal(mpfr_prec_t precision) { mpfr_init2(m_v, precision); }
    ~MpReal() { mpfr_clear(m_v); }
    MpReal(const MpReal& other) : MpReal(mpfr_get_prec(other.m_v)) { mpfr_set(m_v, other.m_v, MPFR_RNDN); }
    // A fresh number is initialised first because the swap hands it to the source, whose
    // destructor will still clear it.
    MpReal(MpReal&& other) noexcept : MpReal(mpfr_get_prec(other.m_v)) { mpfr_swap(m_v, other.m_v); }
    MpReal& operator=(const MpReal& other)
    {
        // Setting the precision frees the limbs: only when it changes.
        if (this != &other) {
            if (mpfr_get_prec(m_v) != mpfr_get_prec(other.m_v))
                mpfr_set_prec(m_v, mpfr_get_prec(other.m_v));
            // Both precisions are equal by now, so the rounding mode has no effect and the copy is
            // exact.
            mpfr_set(m_v, other.m_v, MPFR_RNDN);
        }
        return *this;
    }
    MpReal& operator=(MpReal&& other) noexcept
    {
        // The source receives this object's former number and precision, and releases them later.
        mpfr_swap(m_v, other.m_v);
        return *this;
    }

    [[nodiscard]] mpfr_ptr get() noexcept { return m_v; }
    [[nodiscard]] mpfr_srcptr get() const noexcept { return m_v; }
    [[nodiscard]] mpfr_prec_t Precision() const noexcept { return mpfr_get_prec(m_v); }
    friend void swap(MpReal& a, MpReal& b) noexcept { mpfr_swap(a.m_v, b.m_v); }

private:
    mpfr_t m_v;
};

class MpRational {
public:
    MpRational() { mpq_init(m_v); }
    ~MpRational() { mpq_clear(m_v); }
    MpRational(const MpRational& other) : MpRational() { mpq_set(m_v, other.m_v); }
    // Leaves the source at 0, the value mpq_init gives.
    MpRational(MpRational&& other) noexcept : MpRational() { mpq_swap(m_v, other.m_v); }
    MpRational& operator=(const MpRational& other)
    {
        mpq_set(m_v, other.m_v);
        return *this;
    }
    MpRational& operator=(MpRational&& other) noexcept
    {
        mpq_swap(m_v, other.m_v);
        return *this;
    }

    [[nodiscard]] mpq_ptr get() noexcept { return m_v; }
    [[nodiscard]] mpq_srcptr get() const noexcept { return m_v; }

private:
    mpq_t m_v;
};

}  // namespace zorvix
