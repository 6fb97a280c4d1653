// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>

#include "engine/escape.h"
#include "engine/fast_escape.h"
#include "engine/float_mode.h"

namespace zorvix {
namespace {

// A process starts with every exception masked, 64-bit precision and
// rounding to nearest: 0x037f. Each mode below changes one field of it.
struct WrongMode {
    const char* name;
    std::uint16_t controlWord;
};

void PrintTo(const WrongMode& m, std::ostream* os)
{
    *os << m.name;
}

struct Kernel {
    const char* name;
    std::int32_t (*count)(Extended cre, Extended cim);
};

void PrintTo(const Kernel& k, std::ostream* os)
{
    *os << k.name;
}

constexpr std::int32_t kNmax = 1000;

std::int32_t PlainCount(Extended cre, Extended cim)
{
    return EscapeCount({2, 0, 0, kNmax, 4}, cre, cim);
}

std::int32_t FastCount(Extended cre, Extended cim)
{
    return FastEscapeCount({2, 0, 0, kNmax, 4}, cre, cim);
}

void SetControlWord(std::uint16_t word)
{
    __asm__ volatile("fldcw %0" : : "m"(word) : "memory");
}

class FloatModeDeathTest : public testing::TestWithParam<std::tuple<WrongMode, Kernel>> {};

TEST_P(FloatModeDeathTest, StopsTheCountWithTheControlWord)
{
    // The child starts afresh from this binary: no other thread of this process is forked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto& [mode, kernel] = GetParam();
    char word[8];
    std::snprintf(word, sizeof word, "0x%04x", static_cast<unsigned>(mode.controlWord));
    const std::string message = "zorvix: the x87 floating-point unit is not set to 64-bit precision and rounding to "
                                "nearest \\(control word "
                                + std::string(word) + "\\); counts would be wrong";
    EXPECT_DEATH(
        {
            SetControlWord(mode.controlWord);
            static_cast<void>(kernel.count(-0.75L, 0.1L));
        },
        message);
}

// One row per fault of the check: 53 bits (precision 10) passes a check blind
// to bit 8, rounding down (01) one blind to bit 10, rounding up (10) one blind
// to bit 11; rounding toward zero (11) sets both.
INSTANTIATE_TEST_SUITE_P(
    Modes, FloatModeDeathTest,
    testing::Combine(testing::Values(WrongMode{"53-bit precision", 0x027f}, WrongMode{"rounding down", 0x077f},
                                     WrongMode{"rounding up", 0x0b7f}, WrongMode{"rounding toward zero", 0x0f7f}),
                     testing::Values(Kernel{"EscapeCount", PlainCount}, Kernel{"FastEscapeCount", FastCount})));

// The worker pool's threads are started by the process and must count as its
// first thread does: 0 -> 1 -> 2 escapes after two steps, c = -1 cycles.
TEST(FloatMode, HoldsInAThreadTheProcessStarts)
{
    std::int32_t counts[4] = {};
    std::thread worker([&counts] {
        counts[0] = PlainCount(1, 0);
        counts[1] = FastCount(1, 0);
        counts[2] = PlainCount(-1, 0);
        counts[3] = FastCount(-1, 0);
    });
    worker.join();
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], kNmax);
    EXPECT_EQ(counts[3], kNmax);
}

}  // namespace
}  // namespace zorvix
