// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colouring/count_histogram.h"

namespace zorvix {
namespace {

struct Share {
    double nu, below;
};

// Six escaping pixels: two of count 1, three of 2, one of 5; a pixel in the
// set (count 10 = nmax) and an undecided one (-1) are none of them.
TEST(CountHistogram, ShareOfEscapingPixelsBelowACount)
{
    CountHistogram h;
    const std::vector<std::int32_t> first{2, 10, 1, 5}, second{2, -1, 1, 2};
    h.Add(first, 10);
    h.Add(second, 10);
    h.Finish();
    for (const Share& s : {Share{0, 0}, Share{1, 0}, Share{1.5, 1.0 / 6}, Share{2, 2.0 / 6}, Share{2.5, 7.0 / 12},
                           Share{3, 5.0 / 6}, Share{4.9, 5.0 / 6}, Share{5, 5.0 / 6}, Share{5.5, 11.0 / 12},
                           Share{6, 1}, Share{1e300, 1}, Share{-3, 0}, Share{NAN, 0}})
        EXPECT_DOUBLE_EQ(h.ShareBelow(s.nu), s.below) << s.nu;
}

TEST(CountHistogram, NoEscapingPixel)
{
    CountHistogram h;
    const std::vector<std::int32_t> inSet{100, 100};
    h.Add(inSet, 100);
    h.Finish();
    EXPECT_EQ(h.ShareBelow(3), 0);
}

}  // namespace
}  // namespace zorvix
