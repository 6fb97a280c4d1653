// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "deep/certified_picture.h"
#include "deep/disc_kernel.h"

namespace zorvix {
namespace {

// Counts small pictures with CertifiedPicture and checks them three ways: pixel by pixel against
// DiscCountEscalating, against themselves under other thread counts and row batches, and under a
// stop flag raised beforehand. This base view is 12 by 9 pixels with half sizes in the same 4:3
// ratio, so pixels are square. AllCounts turns a view into one row-major vector, which lets whole
// pictures be compared with a single equality.
ExactView ViewNearI(std::uint8_t kind = 2)
{
    ExactView v;
    v.kind = kind;
    v.re = *ExactDecimal::Parse("3e-51");
    v.im = *ExactDecimal::Parse("1");
    v.halfWidth = *ExactDecimal::Parse("1e-50");
    v.halfHeight = *ExactDecimal::Parse("0.75e-50");
    v.nmax = 3000;
    v.width = 12;
    v.height = 9;
    return v;
}

std::vector<std::int32_t> AllCounts(const ExactView& v, unsigned threads, std::int32_t rowsAtATime)
{
    CertifiedPicture picture(v, threads, nullptr);
    std::vector<std::int32_t> counts(static_cast<std::size_t>(v.width * v.height));
    // The last batch may be short: with 9 rows taken 2 at a time, the batch from row 8 has 1 row
    // and fills the 12 entries from index 96.
    for (std::int32_t row = 0; row < v.height; row += rowsAtATime) {
        const std::int32_t rows = std::min(rowsAtATime, v.height - row);
        EXPECT_TRUE(picture.CountRows(row, rows,
                                      std::span(counts).subspan(static_cast<std::size_t>(row * v.width),
                                                                static_cast<std::size_t>(rows * v.width))));
    }
    return counts;
}

TEST(CertifiedPicture, EachCountIsTheDiscKernelsForTheExactPixel)
{
    for (const std::uint8_t kind : {std::uint8_t{2}, std::uint8_t{8}}) {
        ExactView v = ViewNearI(kind);
        if (kind == 8) {  // the discs alone are slow: a shallow, small view
            v.re = *ExactDecimal::Parse("-0.629");
            v.im = *ExactDecimal::Parse("-0.0093");
            v.halfWidth = v.halfHeight = *ExactDecimal::Parse("1e-12");
            v.width = v.height = 4;
        }
        CertifiedPicture picture(v, 2, nullptr);
        std::vector<std::int32_t> counts(static_cast<std::size_t>(v.width * v.height));
        ASSERT_TRUE(picture.CountRows(0, v.height, counts));
        for (std::int32_t y = 0; y < v.height; ++y)
            for (std::int32_t x = 0; x < v.width; ++x) {
                ExactOrbitInputs in;
                in.kind = v.kind;
                in.nmax = v.nmax;
                // The picture itself supplies the pixel's rational c, so both counts are for the
                // same point and no second pixel formula can disagree.
                picture.PixelPoint(x, y, in.cre.get(), in.cim.get());
                const CertifiedCount expected = DiscCountEscalating(in, StartPrecision(v), 64 * StartPrecision(v));
                ASSERT_TRUE(expected.decided);
                EXPECT_EQ(counts[static_cast<std::size_t>(y * v.width + x)], expected.count)
                    << "kind " << int(kind) << " pixel " << x << "," << y;
            }
        EXPECT_EQ(picture.Counts().undecided, 0u);
        // The totals show which route did the work: kind 2 must have followed at least one pixel,
        // while for kind 8 all 16 must come from the discs.
        if (kind == 2)
            EXPECT_GT(picture.Counts().followed, 0u);
        else
            EXPECT_EQ(picture.Counts().discs, static_cast<std::uint64_t>(v.width * v.height));
    }
}

TEST(CertifiedPicture, CountsDependOnNeitherThreadsNorRows)
{
    const ExactView v = ViewNearI();
    const std::vector<std::int32_t> whole = AllCounts(v, 1, v.height);
    EXPECT_EQ(AllCounts(v, 3, v.height), whole);
    EXPECT_EQ(AllCounts(v, 2, 2), whole);
    // The view holds more than one count: the comparison means something.
    EXPECT_NE(*std::min_element(whole.begin(), whole.end()), *std::max_element(whole.begin(), whole.end()));
}

TEST(CertifiedPicture, AStopEndsTheReferenceAndTheRows)
{
    // The flag is already up when the picture is constructed, so CountRows must report failure
    // even though the buffer has the right size for the view.
    const StopFlag stop{true};
    CertifiedPicture picture(ViewNearI(), 2, &stop);
    std::vector<std::int32_t> counts(12 * 9);
    EXPECT_FALSE(picture.CountRows(0, 9, counts));
}

}  // namespace
}  // namespace zorvix
