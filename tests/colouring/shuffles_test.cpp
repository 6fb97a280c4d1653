// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <numeric>
#include <string>
#include <vector>

#include "colouring/shuffles.h"

namespace zorvix {
namespace {

// Answers from a script and records every call: "int n" or "real".
class RecordingRandom final : public RandomSource {
public:
    std::deque<std::int32_t> intAnswers;  // taken modulo n; empty gives 0
    std::deque<Extended> realAnswers;
    // Both kinds of draw go into one list, so their order against each other can be checked.
    std::vector<std::string> calls;

    // The modulo keeps a scripted answer of 0 or more inside 0 ... n - 1; n must not be 0. A
    // script that has run out means position 0.
    std::int32_t NextInt(std::int32_t n) override
    {
        calls.push_back("int " + std::to_string(n));
        std::int32_t j = 0;
        if (!intAnswers.empty()) {
            j = intAnswers.front() % n;
            intAnswers.pop_front();
        }
        return j;
    }
    // Scripted reals are handed out unchanged, with no check of their range.
    Extended NextReal() override
    {
        calls.emplace_back("real");
        Extended r = 0;
        if (!realAnswers.empty()) {
            r = realAnswers.front();
            realAnswers.pop_front();
        }
        return r;
    }
};

// Sorted, a permutation is exactly 0 ... N - 1; a duplicate or an entry out of range leaves a
// difference.
template <std::size_t N>
bool IsPermutation(const std::array<std::int32_t, N>& a)
{
    std::array<std::int32_t, N> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::array<std::int32_t, N> expected{};
    std::iota(expected.begin(), expected.end(), 0);
    return sorted == expected;
}

// The last entry of a list needs no draw, so 15 entries take 14 draws and 30 take 29. With the
// three reals that makes 46 calls, of which 46 - 3 = 43 belong to the shuffles. The order is
// checked as well as the number.
TEST(Shuffles, ARenderDrawsFourteenAndTwentyNineIntegersThenThreeReals)
{
    RecordingRandom random;
    ColouringState c;
    DrawShuffles(100, c, random);
    DrawRandomFactors(c, random);

    std::vector<std::string> expected;
    for (int n = 15; n >= 2; --n)
        expected.push_back("int " + std::to_string(n));
    for (int n = 30; n >= 2; --n)
        expected.push_back("int " + std::to_string(n));
    expected.insert(expected.end(), 3, "real");
    EXPECT_EQ(random.calls, expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "real"), FactorDrawsPerRender);
    EXPECT_EQ(static_cast<int>(expected.size()) - FactorDrawsPerRender, ShuffleDrawsPerRender)
        << "the counts the window tests and the storm go by";
}

TEST(Shuffles, DrawnEntriesLeaveTheListAndTheRestCloseUp)
{
    RecordingRandom random;
    // 15 entries: take position 2 (value 2), then position 2 again (now value 3),
    // then the last position (14), then position 0 for the rest.
    random.intAnswers = {2, 2, 12};
    ColouringState c;
    DrawShuffles(100, c, random);
    const std::array<std::int32_t, 15> expected15 = {2, 3, 14, 0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_EQ(c.Shuffle15, expected15);
    // The first shuffle uses up the three answers; each draw after that takes position 0, which
    // leaves the thirty in order.
    std::array<std::int32_t, 30> identity{};
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(c.Shuffle30, identity);
}

// With n entries left, n - 1 is the last position, and the modulo leaves it unchanged. The answers
// are queued in drawing order, those for the fifteen before those for the thirty.
TEST(Shuffles, AlwaysTakingTheLastEntryReverses)
{
    RecordingRandom random;
    for (int n = 15; n >= 2; --n)
        random.intAnswers.push_back(n - 1);
    for (int n = 30; n >= 2; --n)
        random.intAnswers.push_back(n - 1);
    ColouringState c;
    DrawShuffles(100, c, random);
    EXPECT_EQ(c.Shuffle15[0], 14);
    EXPECT_EQ(c.Shuffle15[14], 0);
    EXPECT_EQ(c.Shuffle30[0], 29);
    EXPECT_EQ(c.Shuffle30[29], 0);
    EXPECT_TRUE(IsPermutation(c.Shuffle15));
    EXPECT_TRUE(IsPermutation(c.Shuffle30));
}

// The widths are whole divisions by 14 and 28: 100 / 14 = 7.14 gives 7 and 100 / 28 = 3.57 gives
// 3. A second call on the same state must replace them.
TEST(Shuffles, BandWidthsFollowNmax)
{
    RecordingRandom random;
    ColouringState c;
    DrawShuffles(100, c, random);
    EXPECT_EQ(c.Band15Width, 7);
    EXPECT_EQ(c.Band30Width, 3);
    DrawShuffles(100000, c, random);
    EXPECT_EQ(c.Band15Width, 7142);
    EXPECT_EQ(c.Band30Width, 3571);
}

TEST(Shuffles, TheRealGeneratorAlwaysGivesPermutations)
{
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        EngineRandom random(seed);
        ColouringState c;
        DrawShuffles(1000, c, random);
        ASSERT_TRUE(IsPermutation(c.Shuffle15)) << seed;
        ASSERT_TRUE(IsPermutation(c.Shuffle30)) << seed;
    }
}

TEST(Shuffles, TheRealGeneratorStaysInItsRanges)
{
    EngineRandom random(42);
    std::array<int, 7> seen{};
    for (int k = 0; k < 10000; ++k) {
        const std::int32_t j = random.NextInt(7);
        ASSERT_GE(j, 0);
        ASSERT_LT(j, 7);
        ++seen[static_cast<std::size_t>(j)];
        const Extended r = random.NextReal();
        ASSERT_GE(r, 0.0L);
        ASSERT_LT(r, 1.0L);
    }
    // 10000 / 7 is about 1429, with a standard deviation near 35 for an even spread, so 1200
    // leaves wide room.
    for (const int n : seen)
        EXPECT_GT(n, 1200) << "every value turns up about a seventh of the time";
}

TEST(RandomFactors, AreHeldWithFortySignificantBits)
{
    RecordingRandom random;
    // From 0.5 up to 1 the fortieth significant bit is worth 2^-40. The added 2^-41 is exactly
    // half of that and must round up, where ties to even would give 0.5; 2^-42 is a quarter and
    // falls away.
    random.realAnswers = {0.5L + 0x1p-41L, 0.25L, 0.5L + 0x1p-42L};
    ColouringState c;
    DrawRandomFactors(c, random);
    EXPECT_EQ(c.RandomRed.value(), 0.5L + 0x1p-40L);
    EXPECT_EQ(c.RandomGreen.value(), 0.25L);
    EXPECT_EQ(c.RandomBlue.value(), 0.5L);
}

}  // namespace
}  // namespace zorvix
