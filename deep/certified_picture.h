// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certified counts of a W x H picture whose view is given by exact
// decimals. Pixel (x, y) is the exact point
//     re = RE + HW (2x - W) / W,   im = IM + HH (H - 2y) / H,
// the x87 mapping evaluated without rounding. Polynomial formulas follow one
// reference orbit at the view's centre, many steps at once where a skip
// table proves it safe, and a pixel the reference cannot
// decide is counted again by MPFR discs at rising precision; the other
// formulas go by discs alone. A count depends on the point and the options
// only: not on the reference, the precision, the threads or the rows asked for.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "deep/exact_decimal.h"
#include "deep/reference_orbit.h"
#include "deep/skip_table.h"
#include "engine/stop_flag.h"

namespace zorvix {

struct ExactView {
    std::uint8_t kind = 2;
    ExactDecimal re = *ExactDecimal::Parse("0");
    ExactDecimal im = *ExactDecimal::Parse("0");
    ExactDecimal halfWidth = *ExactDecimal::Parse("1.5");
    ExactDecimal halfHeight = *ExactDecimal::Parse("1.5");
    ExactDecimal z0re = *ExactDecimal::Parse("0");
    ExactDecimal z0im = *ExactDecimal::Parse("0");
    std::int32_t nmax = 100;
    std::int32_t width = 400;
    std::int32_t height = 300;
};

// Bits that tell the view's pixels apart, with a margin of 64: the
// precision a reference orbit and the discs start from.
[[nodiscard]] mpfr_prec_t StartPrecision(const ExactView& v);

class CertifiedPicture {
public:
    // A count no precision up to the limit could decide.
    static constexpr std::int32_t Undecided = -1;

    // Computes the reference orbit, if the formula has one, telling
    // `referenceProgress` of its steps done and to do; stops early, leaving
    // an object that counts nothing, once `stop` is set.
    CertifiedPicture(const ExactView& view, unsigned threads, const StopFlag* stop,
                     const std::function<void(std::int64_t done, std::int64_t of)>& referenceProgress = {});
    ~CertifiedPicture();

    // Rows firstRow ... firstRow + rows - 1, each from the left, into `out`
    // (rows * width counts); false if stopped first.
    [[nodiscard]] bool CountRows(std::int32_t firstRow, std::int32_t rows, std::span<std::int32_t> out);

    struct Tally {
        std::uint64_t followed = 0;   // decided from the reference
        std::uint64_t discs = 0;      // counted by discs, escalated or by formula
        std::uint64_t undecided = 0;  // Undecided
    };
    [[nodiscard]] Tally Counts() const noexcept;
    [[nodiscard]] mpfr_prec_t Precision() const noexcept { return m_precision; }

    // The exact point of pixel (x, y).
    void PixelPoint(std::int32_t x, std::int32_t y, mpq_ptr re, mpq_ptr im) const;

    // The count of pixel (x, y), 0 <= x <= width and 0 <= y <= height: one
    // column and one row beyond the picture, as the window's view visits
    // them. Safe to call from several threads at once.
    [[nodiscard]] std::int32_t Count(std::int32_t x, std::int32_t y);

private:
    ExactView m_view;
    const StopFlag* m_stop;
    unsigned m_threads;
    mpfr_prec_t m_precision;
    MpRational m_re, m_im, m_halfWidth, m_halfHeight, m_z0re, m_z0im;
    std::unique_ptr<ReferenceOrbit> m_reference;
    std::unique_ptr<SkipTable> m_skips;
    // Each column's and row's offset from the reference point, and its rounding.
    std::vector<long double> m_columnOffset, m_columnError, m_rowOffset, m_rowError;
    struct Counters;
    std::unique_ptr<Counters> m_counters;
};

}  // namespace zorvix
