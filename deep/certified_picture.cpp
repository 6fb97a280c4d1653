// SPDX-License-Identifier: GPL-3.0-or-later
#include "deep/certified_picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "deep/disc_kernel.h"
#include "deep/perturbation.h"
#include "engine/formula_table.h"

namespace zorvix {
namespace {

// Discs go up to this many times the starting precision before a pixel is
// left undecided.
constexpr mpfr_prec_t EscalationLimit = 16;

// offset + half * (2k - n) / n, exactly.
void Spread(mpq_ptr out, mpq_srcptr centre, mpq_srcptr half, std::int64_t k, std::int64_t n)
{
    mpq_set_si(out, static_cast<long>(k), static_cast<unsigned long>(n));
    mpq_mul(out, out, half);
    mpq_add(out, out, centre);
}

}  // namespace

// Count adds to these from several threads, hence the atomics. The header only declares the type,
// so the constructor and destructor must be defined after this definition.
struct CertifiedPicture::Counters {
    std::atomic<std::uint64_t> followed{0}, discs{0}, undecided{0};
};

mpfr_prec_t StartPrecision(const ExactView& v)
{
    // The pixel spacing is 2 HW / W: its decimal exponent, in bits, plus the
    // bits of the largest coordinate and a margin.
    const double spacingDigits =
        static_cast<double>(std::min(v.halfWidth.LeadingExponent(), v.halfHeight.LeadingExponent()))
        - std::log10(std::max(v.width, v.height));
    const double magnitudeDigits = static_cast<double>(std::max<std::int64_t>(
        {0, v.re.IsZero() ? 0 : v.re.LeadingExponent() + 1, v.im.IsZero() ? 0 : v.im.LeadingExponent() + 1}));
    // With half sizes of leading exponent 0, a centre at 0 and 400 x 300 pixels, the spacing takes
    // log2(400) = 8.64 bits, so the result is 9 + 64 = 73. A very large view can make the bits
    // negative; 64 stays the least.
    const double bits = (magnitudeDigits - spacingDigits) * std::log2(10.0);
    return std::max<mpfr_prec_t>(64, static_cast<mpfr_prec_t>(std::ceil(bits)) + 64);
}

CertifiedPicture::CertifiedPicture(const ExactView& view, unsigned threads, const StopFlag* stop,
                                   const std::function<void(std::int64_t, std::int64_t)>& referenceProgress)
    : m_view(view), m_stop(stop), m_threads(std::max(1u, threads)), m_precision(StartPrecision(view)),
      m_counters(std::make_unique<Counters>())
{
    m_view.re.ToRational(m_re.get());
    m_view.im.ToRational(m_im.get());
    m_view.halfWidth.ToRational(m_halfWidth.get());
    m_view.halfHeight.ToRational(m_halfHeight.get());
    m_view.z0re.ToRational(m_z0re.get());
    m_view.z0im.ToRational(m_z0im.get());
    // Without a reference, Count takes every pixel straight to the discs and needs none of the
    // tables below.
    if (FormulaOf(view.kind).mapClass != MapClass::Polynomial)
        return;
    const std::int64_t steps = std::min(view.nmax, MaxReferenceLength - 1);
    std::function<void(std::int64_t)> progress;
    // The lambda holds a reference to a constructor parameter, so it must not be called once the
    // constructor has returned.
    if (referenceProgress)
        progress = [&referenceProgress, steps](std::int64_t done) { referenceProgress(done, steps); };
    m_reference =
        std::make_unique<ReferenceOrbit>(view.kind, m_z0re.get(), m_z0im.get(), m_re.get(), m_im.get(), view.nmax,
                                         m_precision, EscalationLimit * m_precision, stop, progress);
    // The offset tables stay empty here; CountRows tests Stopped before it can reach them.
    if (m_reference->Stopped())
        return;
    MpRational point;
    // re depends on x alone and im on y alone, so 400 x 300 needs 401 + 301 offsets instead of one
    // for each pixel. Both loops include their end value because Count accepts that extra column
    // and row.
    for (std::int32_t x = 0; x <= view.width; ++x) {
        Spread(point.get(), m_re.get(), m_halfWidth.get(), 2 * std::int64_t{x} - view.width, view.width);
        long double error = 0;
        m_columnOffset.push_back(RoundedDifference(point.get(), m_reference->ReferenceRe(), error));
        m_columnError.push_back(error);
    }
    for (std::int32_t y = 0; y <= view.height; ++y) {
        Spread(point.get(), m_im.get(), m_halfHeight.get(), view.height - 2 * std::int64_t{y}, view.height);
        long double error = 0;
        m_rowOffset.push_back(RoundedDifference(point.get(), m_reference->ReferenceIm(), error));
        m_rowError.push_back(error);
    }
    // Every pixel's |dc| + error is at most the largest column's plus the
    // largest row's; a pixel the bound misses takes no blocks.
    const auto largest = [](const std::vector<long double>& values) {
        long double m = 0;
        for (const long double v : values)
            m = std::max(m, std::fabs(v));
        return m;
    };
    // |dc| is at most the sum of its two parts' sizes, so the four maxima bound it with its error;
    // the factor makes up for what rounding the additions may lose.
    const long double offsetBound =
        (largest(m_columnOffset) + largest(m_columnError) + largest(m_rowOffset) + largest(m_rowError))
        * (1 + 0x1p-32L);
    m_skips = std::make_unique<SkipTable>(*m_reference, offsetBound);
}

CertifiedPicture::~CertifiedPicture() = default;

void CertifiedPicture::PixelPoint(std::int32_t x, std::int32_t y, mpq_ptr re, mpq_ptr im) const
{
    // For W = 400, x = 0 gives RE - HW, 200 gives RE and 400 gives RE + HW; im falls as y grows,
    // from IM + HH at row 0.
    Spread(re, m_re.get(), m_halfWidth.get(), 2 * std::int64_t{x} - m_view.width, m_view.width);
    Spread(im, m_im.get(), m_halfHeight.get(), m_view.height - 2 * std::int64_t{y}, m_view.height);
}

std::int32_t CertifiedPicture::Count(std::int32_t x, std::int32_t y)
{
    if (m_reference) {
        const std::size_t column = static_cast<std::size_t>(x), row = static_cast<std::size_t>(y);
        // The two errors add up to a bound of the complex offset's error; rounded upward.
        const long double error = std::nextafter(m_columnError[column] + m_rowError[row], 1.0L);
        const PerturbedCount followed = PerturbedEscapeCount(*m_reference, {m_columnOffset[column], m_rowOffset[row]},
                                                             error, m_view.nmax, m_skips.get());
        // An undecided result is dropped, and the discs start again from z0 at the exact point.
        if (followed.decided) {
            m_counters->followed.fetch_add(1, std::memory_order_relaxed);
            return followed.count;
        }
    }
    ExactOrbitInputs in;
    in.kind = m_view.kind;
    in.nmax = m_view.nmax;
    mpq_set(in.z0re.get(), m_z0re.get());
    mpq_set(in.z0im.get(), m_z0im.get());
    PixelPoint(x, y, in.cre.get(), in.cim.get());
    // The precision doubles up to 16 times the start, at most five tries: 73 bits, then 146, 292,
    // 584 and 1168.
    const CertifiedCount counted = DiscCountEscalating(in, m_precision, EscalationLimit * m_precision);
    if (!counted.decided) {
        m_counters->undecided.fetch_add(1, std::memory_order_relaxed);
        return Undecided;
    }
    m_counters->discs.fetch_add(1, std::memory_order_relaxed);
    return counted.count;
}

bool CertifiedPicture::CountRows(std::int32_t firstRow, std::int32_t rows, std::span<std::int32_t> out)
{
    if (m_reference && m_reference->Stopped())
        return false;
    const std::int64_t pixels = std::int64_t{rows} * m_view.width;
    // Each fetch_add hands out an index once, so no two threads write the same element and out
    // needs no lock; a slow pixel holds up only its own thread.
    std::atomic<std::int64_t> next{0};
    const auto work = [&] {
        for (std::int64_t i = next.fetch_add(1); i < pixels && !StopAsked(m_stop); i = next.fetch_add(1)) {
            const auto x = static_cast<std::int32_t>(i % m_view.width);
            const auto y = static_cast<std::int32_t>(i / m_view.width);
            out[static_cast<std::size_t>(i)] = Count(x, firstRow + y);
        }
    };
    {
        // The helpers join when this block ends, so next and work outlive them and their counts
        // are written before the return.
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < m_threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    // A stop set after the last pixel also gives false; after false, some elements of out may be
    // unwritten.
    return !StopAsked(m_stop);
}

CertifiedPicture::Tally CertifiedPicture::Counts() const noexcept
{
    // The three loads are separate, so a tally taken while rows are being counted may mix moments.
    return {m_counters->followed.load(), m_counters->discs.load(), m_counters->undecided.load()};
}

}  // namespace zorvix
