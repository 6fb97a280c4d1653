// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <limits>
#include <string>

#include "engine/number_format.h"

namespace zorvix {
namespace {

// Checks how extended values become text, through FormatGeneral with its digit limit and decimal
// separator, and through SignificantDigits, which gives eighteen digits and a decimal exponent.
// Rows of input and exact expected output feed one parameterised test body for each function. The
// locale test then goes through ExampleCases again while the C library has another decimal point,
// and the texts must stay the same.
struct FormatCase {
    Extended value;
    int digits;
    const char* separator;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.text;
}

class GeneralFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(GeneralFormat, WritesTheValue)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatGeneral(c.value, c.digits, c.separator), c.text);
}

// With four digits, 0.0001 and 1234 are still written plainly, while 0.00001 and 12340 take an
// exponent. The choice follows the rounded value: 9999.7 rounds to 10000, which has five integer
// digits, and becomes 1E4. Trailing zeros are dropped, so 0.002930 is written 0.00293, and
// negative zero loses its sign.
const FormatCase ExampleCases[] = {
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
    FormatCase{15, 4, ".", "15"},
};

INSTANTIATE_TEST_SUITE_P(Examples, GeneralFormat, testing::ValuesIn(ExampleCases));

// Three digits move the switch to an exponent: 1234 now has one integer digit too many and becomes
// 1.23E3, while 99.96 rounds up to 100, which still fits.
INSTANTIATE_TEST_SUITE_P(Captions, GeneralFormat,
                         testing::Values(FormatCase{-0.75L, 3, ".", "-0.75"}, FormatCase{1.5L, 3, ".", "1.5"},
                                         FormatCase{99.96L, 3, ".", "100"}, FormatCase{0.9999L, 3, ".", "1"},
                                         FormatCase{1234, 3, ".", "1.23E3"},
                                         FormatCase{0.0029296875L, 3, ".", "0.00293"},
                                         FormatCase{-0.743643887037L, 3, ".", "-0.744"}));

// The separator is a string, not a character, and may take several bytes. The last expected text
// is split in two literals because a hex escape takes in every hex digit after it, so the 5 would
// otherwise join \xab.
INSTANTIATE_TEST_SUITE_P(Separators, GeneralFormat,
                         testing::Values(FormatCase{-0.75L, 4, ",", "-0,75"},
                                         FormatCase{0.00001234L, 4, ",", "1,234E-5"}, FormatCase{100, 4, ",", "100"},
                                         FormatCase{2.5L, 4, "\xd9\xab",
                                                    "2\xd9\xab"
                                                    "5"}));

// The 18 digits are rounded first and the kept ones again from them, so a
// value just below a decimal half rounds up; and a first dropped 5 always
// rounds up, never to even.
INSTANTIATE_TEST_SUITE_P(RoundsTwice, GeneralFormat,
                         testing::Values(FormatCase{-2.2349999999999999999L, 3, ".", "-2.24"},
                                         FormatCase{0.12344999999999999999L, 4, ".", "0.1235"},
                                         FormatCase{1.2344999999999999999e-7L, 4, ".", "1.235E-7"},
                                         FormatCase{9.9949999999999999999L, 3, ".", "10"},
                                         FormatCase{0.125L, 2, ".", "0.13"}, FormatCase{2.5L, 1, ".", "3"}));

// The digits are read as a fraction after the point, so the value is 0.digits times 10^exponent:
// 0.75 has exponent 0, 12345 has 5, and 0.00001234 has -4.
struct DigitsCase {
    const char* name;
    Extended magnitude;
    const char* digits;
    int exponent;
};

void PrintTo(const DigitsCase& c, std::ostream* os)
{
    *os << c.name;
}

class EighteenDigits : public testing::TestWithParam<DigitsCase> {};

TEST_P(EighteenDigits, AreCorrectlyRoundedWithTheirExponent)
{
    const DecimalDigits d = SignificantDigits(GetParam().magnitude);
    EXPECT_EQ(d.digits, GetParam().digits);
    EXPECT_EQ(d.exponent, GetParam().exponent);
}

// 1000 - 2^-54 is the extended value next below 1000. Its first eighteen digits are all nines and
// the rest round up, so the digits become a one with zeros and the exponent goes from 3 to 4.
INSTANTIATE_TEST_SUITE_P(
    Values, EighteenDigits,
    testing::Values(DigitsCase{"three quarters", 0.75L, "750000000000000000", 0},
                    DigitsCase{"an integer", 12345, "123450000000000000", 5},
                    DigitsCase{"below a half at the 19th digit", 2.2349999999999999999L, "223500000000000000", 1},
                    DigitsCase{"rounding carries into a new digit", 1000 - 0x1p-54L, "100000000000000000", 4},
                    DigitsCase{"small", 0.00001234L, "123400000000000000", -4},
                    DigitsCase{"the largest", std::numeric_limits<Extended>::max(), "118973149535723177", 4933},
                    DigitsCase{"the smallest normal", std::numeric_limits<Extended>::min(), "336210314311209351",
                               -4931}),
    [](const testing::TestParamInfo<DigitsCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a test's name, so the blanks
        // are replaced. Names must also stay unique within the suite.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Sets the C library's numeric locale for one scope.
class NumericLocale {
public:
    // A null name only asks for the current locale. The answer is copied into a string because a
    // later setlocale call may overwrite the library's buffer.
    explicit NumericLocale(const char* name) : m_saved(std::setlocale(LC_NUMERIC, nullptr))
    {
        // On an unknown name setlocale returns null and changes nothing, so the destructor then
        // merely sets the old locale again.
        m_active = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
    // A copy would restore the saved locale a second time, at the end of its own scope.
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    [[nodiscard]] bool Active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};

// Pashto's decimal point, U+066B, takes two bytes in UTF-8.
TEST(GeneralFormatLocale, IgnoresTheCLibrarysDecimalPoint)
{
    const NumericLocale pashto("ps_AF.UTF-8");
    // The skip returns from the test body, and the destructor of pashto still runs.
    if (!pashto.Active())
        GTEST_SKIP() << "the ps_AF.UTF-8 locale is not installed";
    // Makes sure the locale really has a decimal point of several bytes; with a plain one the
    // checks below would show nothing.
    ASSERT_GT(std::strlen(std::localeconv()->decimal_point), 1u);
    for (const FormatCase& c : ExampleCases)
        EXPECT_EQ(FormatGeneral(c.value, c.digits, c.separator), c.text);
    // Both roundings must survive the locale: eighteen digits give 2.23500000000000000, and the
    // dropped 5 then rounds up to 2.24.
    EXPECT_EQ(FormatGeneral(-2.2349999999999999999L, 3, "."), "-2.24");
    // The locale's own point appears only when the caller passes it as the separator.
    EXPECT_EQ(FormatGeneral(-0.75L, 4, std::localeconv()->decimal_point), "-0\xd9\xab"
                                                                          "75");
    // The digit string must hold no byte of the two-byte point.
    EXPECT_EQ(SignificantDigits(0.75L).digits, "750000000000000000");
}

}  // namespace
}  // namespace zorvix
