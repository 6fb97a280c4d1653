// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "deep/exact_decimal.h"

namespace zorvix {
namespace {

// Checks ExactDecimal in three steps: text to canonical text, text to rational, and long double to
// decimal and back. The table of Text rows drives the parsing test, where a null canonical form
// marks input that must be refused. The remaining tests compare values as GMP rationals or through
// MPFR, so no rounding can hide a wrong digit.
struct Text {
    const char* input;
    const char* canonical;  // nullptr: refused
};

void PrintTo(const Text& t, std::ostream* os)
{
    *os << '"' << t.input << '"';
}

class Parse : public ::testing::TestWithParam<Text> {};

TEST_P(Parse, GivesOneTextPerValueAndRefusesTheRest)
{
    const auto value = ExactDecimal::Parse(GetParam().input);
    if (GetParam().canonical == nullptr) {
        EXPECT_FALSE(value.has_value());
        return;
    }
    // This has to be an ASSERT: the next lines dereference the optional, which must not happen
    // when it is empty.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->Canonical(), GetParam().canonical);
    // The canonical text reads back as itself.
    EXPECT_EQ(ExactDecimal::Parse(value->Canonical())->Canonical(), GetParam().canonical);
}

// Canonical text is an integer without trailing zeros and a power of ten, so 0.0001000e-996 is
// 1000e-7 times 1e-996, that is 1e-1000. Zero loses its sign and its places. The last row's
// exponent would not even fit a 64-bit integer and must be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(Texts, Parse,
                         ::testing::Values(Text{"-0.75", "-75e-2"}, Text{"0.750", "75e-2"}, Text{"+750e-3", "75e-2"},
                                           Text{"0", "0e0"}, Text{"-0.000", "0e0"}, Text{"1.", "1e0"},
                                           Text{".5", "5e-1"}, Text{"100", "1e2"}, Text{"1E+3", "1e3"},
                                           Text{"0.0001000e-996", "1e-1000"},
                                           Text{"3.14159265358979323846264338327950288419716939937510",
                                                "31415926535897932384626433832795028841971693993751e-49"},
                                           Text{"", nullptr}, Text{"-", nullptr}, Text{".", nullptr},
                                           Text{"1e", nullptr}, Text{"1e+", nullptr}, Text{"1.2.3", nullptr},
                                           Text{" 1", nullptr}, Text{"1 ", nullptr}, Text{"0x10", nullptr},
                                           Text{"inf", nullptr}, Text{"nan", nullptr}, Text{"1e100001", nullptr},
                                           Text{"1e-100001", nullptr}, Text{"1e99999999999999999999999", nullptr}));

TEST(ExactDecimal, IsTheExactRational)
{
    MpRational q, expected;
    ExactDecimal::Parse("-1.25e-3")->ToRational(q.get());
    // -1.25e-3 is -125/100000, which reduces to -1/800. mpq_equal compares numerators and
    // denominators as they stand, so ToRational must deliver lowest terms.
    mpq_set_si(expected.get(), -1, 800);
    EXPECT_EQ(mpq_equal(q.get(), expected.get()), 1);
    ExactDecimal::Parse("12e2")->ToRational(q.get());
    mpq_set_si(expected.get(), 1200, 1);
    EXPECT_EQ(mpq_equal(q.get(), expected.get()), 1);
    EXPECT_EQ(mpq_equal(RationalOf("12e2").value().get(), expected.get()), 1);
    EXPECT_FALSE(RationalOf("12e").has_value());
}

TEST(ExactDecimal, OfALongDoubleIsItsExactValue)
{
    // 0.1 in binary is not 0.1: its decimal has every digit of the binary fraction.
    for (const long double v : {0.1L, -0.75L, 1.5e-4000L, LDBL_MAX, LDBL_TRUE_MIN, 0.0L}) {
        const ExactDecimal d = ExactDecimal::Of(v);
        MpRational q;
        d.ToRational(q.get());
        MpReal back(64);
        // mpfr_set_q returns 0 only when nothing was rounded, which proves that the decimal's
        // value fits in 64 bits before it is compared with v.
        EXPECT_EQ(mpfr_set_q(back.get(), q.get(), MPFR_RNDN), 0) << d.Canonical();  // exact in 64 bits
        EXPECT_EQ(mpfr_get_ld(back.get(), MPFR_RNDN), v);
    }
    EXPECT_NE(ExactDecimal::Of(0.1L).Canonical(), "1e-1");
}

}  // namespace
}  // namespace zorvix
