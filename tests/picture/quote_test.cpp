// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "picture/quote.h"

namespace zorvix {
namespace {

// The name ends up as gtest's suffix for the case, so it may hold only letters, digits and
// underscores and must be unique. The text is a std::string so that a zero byte can be part of it.
struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

// gtest finds this through argument-dependent lookup, so a case is shown by its name and not as a
// dump of the object's bytes.
void PrintTo(const QuoteCase& c, std::ostream* out)
{
    *out << c.name;
}

class Quote : public testing::TestWithParam<QuoteCase> {};

TEST_P(Quote, LeavesNothingATerminalActsOn)
{
    const QuoteCase& c = GetParam();
    const std::string quoted = Quoted(c.text);
    EXPECT_EQ(quoted, c.quoted);
    for (const char ch : quoted) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fail the
        // comparison with 0x20.
        const auto byte = static_cast<unsigned char>(ch);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << int{byte};
    }
}

// Some literals are split because a hex escape takes every hex digit after it: "\xa4" followed by
// "che" would swallow the c. The zero byte is appended separately, since a std::string made from a
// char pointer ends at the first zero. Octal escapes have three digits, so in \2332J the 2 remains
// text.
INSTANTIATE_TEST_SUITE_P(Texts, Quote,
                         testing::Values(QuoteCase{"plain", "poster-3.part", "'poster-3.part'"},
                                         QuoteCase{"title_sequence", "\x1b]0;owned\x07", "'\\033]0;owned\\a'"},
                                         QuoteCase{"clear_screen", "\x1b[2J", "'\\033[2J'"},
                                         QuoteCase{"named_controls", "\b\t\n\v\f\r", "'\\b\\t\\n\\v\\f\\r'"},
                                         QuoteCase{"other_controls_and_delete", std::string("\x01\x1f\x7f") + '\0',
                                                   "'\\001\\037\\177\\000'"},
                                         QuoteCase{"quote_and_backslash", "it's a\\b", "'it\\'s a\\\\b'"},
                                         QuoteCase{"utf8_stays",
                                                   "Fl\xc3\xa4"
                                                   "che \xe2\x82\xac \xf0\x9f\x98\x80",
                                                   "'Fl\xc3\xa4"
                                                   "che \xe2\x82\xac \xf0\x9f\x98\x80'"},
                                         QuoteCase{"c1_control_csi",
                                                   "a\xc2\x9b"
                                                   "2J",
                                                   "'a\\302\\2332J'"},
                                         QuoteCase{"lone_bytes", "\xff\x80\xc3", "'\\377\\200\\303'"},
                                         QuoteCase{"overlong_and_surrogate", "\xc0\xaf\xed\xa0\x80",
                                                   "'\\300\\257\\355\\240\\200'"},
                                         QuoteCase{"beyond_unicode", "\xf4\x90\x80\x80", "'\\364\\220\\200\\200'"}),
                         [](const auto& info) { return info.param.name; });

// Without surrounding quotes, the quote inside the text needs no backslash; only the control byte
// changes, 0x1b being octal 033.
TEST(Quote, EscapedKeepsQuotesAndAddsNone)
{
    EXPECT_EQ(Escaped("Zorvix 4.0"), "Zorvix 4.0");
    EXPECT_EQ(Escaped("it's\x1b"), "it's\\033");
}

}  // namespace
}  // namespace zorvix
