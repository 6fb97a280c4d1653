#include <gtest/gtest.h>

#include <limits>

#include "engine/number_format.h"

namespace zorvix {
namespace {

struct FormatCase {
    Extended value;
    int digits;
    const char* separator;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }

class GeneralFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(GeneralFormat, WritesTheValue)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatGeneral(c.value, c.digits, c.separator), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, GeneralFormat,
    testing::Values(
        FormatCase{-0.75L, 4, ".", "-0.75"},
        FormatCase{1.5L, 4, ".", "1.5"},
        FormatCase{0.0029296875L, 4, ".", "0.00293"},
        FormatCase{0.00001234L, 4, ".", "1.234E-5"},
        FormatCase{12345, 4, ".", "1.235E4"},
        FormatCase{-12345, 4, ".", "-1.235E4"},
        FormatCase{9999.7L, 4, ".", "1E4"},
        FormatCase{100, 4, ".", "100"},
        FormatCase{1234, 4, ".", "1234"},
        FormatCase{12340, 4, ".", "1.234E4"},
        FormatCase{0, 4, ".", "0"},
        FormatCase{-0.0L, 4, ".", "0"},
        FormatCase{std::numeric_limits<Extended>::denorm_min(), 4, ".", "0"},
        FormatCase{1.5e-6L, 4, ".", "1.5E-6"},
        FormatCase{1e-20L, 4, ".", "1E-20"},
        FormatCase{0.0001L, 4, ".", "0.0001"},
        FormatCase{0.00001L, 4, ".", "1E-5"},
        FormatCase{0.98L, 4, ".", "0.98"},
        FormatCase{15, 4, ".", "15"}));

INSTANTIATE_TEST_SUITE_P(
    Captions, GeneralFormat,
    testing::Values(FormatCase{-0.75L, 3, ".", "-0.75"},
                    FormatCase{1.5L, 3, ".", "1.5"},
                    FormatCase{99.96L, 3, ".", "100"},
                    FormatCase{0.9999L, 3, ".", "1"},
                    FormatCase{1234, 3, ".", "1.23E3"},
                    FormatCase{0.0029296875L, 3, ".", "0.00293"},
                    FormatCase{-0.743643887037L, 3, ".", "-0.744"}));

INSTANTIATE_TEST_SUITE_P(
    Separators, GeneralFormat,
    testing::Values(FormatCase{-0.75L, 4, ",", "-0,75"},
                    FormatCase{0.00001234L, 4, ",", "1,234E-5"},
                    FormatCase{100, 4, ",", "100"},
                    FormatCase{2.5L, 4, "\xd9\xab", "2\xd9\xab" "5"}));

}  // namespace
}  // namespace zorvix
