// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text from outside the program (file names, part headers, option values) as
// it may appear in a one-line message: a terminal shows it as it is and is
// never driven by it, and the message stays one line.

#include <string>
#include <string_view>

namespace zorvix {

// The text with every byte a terminal would act on written as an escape:
// \a \b \t \n \v \f \r, other control bytes, DEL, the C1 controls and bytes
// that are not UTF-8 as \ooo (three octal digits), a backslash as \\.
// Printable ASCII and well-formed UTF-8 stay as they are.
[[nodiscard]] std::string Escaped(std::string_view text);

// 'text', escaped, with a quote inside written \'.
[[nodiscard]] std::string Quoted(std::string_view text);

}  // namespace zorvix
