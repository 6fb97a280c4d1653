// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/quote.h"

#include <cstdint>

namespace zorvix {
namespace {

// Three digits are written even for small values, so a digit that follows in the text cannot be
// taken for part of the escape: 0x1B becomes \033.
void Octal(std::string& out, unsigned char byte)
{
    out += '\\';
    out += static_cast<char>('0' + ((byte >> 6) & 7));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// The length of the well-formed UTF-8 sequence of two or more bytes at `at`
// that is no C1 control, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Leads C0 and C1 could only start overlong forms and F5 upwards would pass 0x10FFFF, so they
    // keep length 0, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07u;
    // Must come before the loop, which reads up to length - 1 bytes past the lead.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(k) & 0x3Fu);
    }
    // Smallest code point that needs each length, indexed by length. E0 80 AF decodes to 0x2F,
    // below 0x800, and is refused as overlong.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool wellFormed = code >= least[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    return wellFormed && !(code >= 0x80 && code <= 0x9F) ? length : 0;
}

std::string Escape(std::string_view text, bool quote)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const std::size_t length = Utf8Length(text, at);
            if (length == 0)
                Octal(out, byte);
            else
                out.append(text.substr(at, length));
            // After a bad sequence only its first byte is consumed, so the next one is judged
            // afresh: E2 followed by 'A' gives \342A.
            at += length == 0 ? 1 : length;
            continue;
        }
        // The two strings run in parallel, so their order must match. This lookup precedes the
        // control-byte test, which would otherwise write a tab as \011.
        constexpr std::string_view named = "\a\b\t\n\v\f\r";
        constexpr std::string_view letters = "abtnvfr";
        if (const std::size_t k = named.find(static_cast<char>(byte)); k != std::string_view::npos)
            out += '\\', out += letters[k];
        else if (byte < 0x20 || byte == 0x7F)
            Octal(out, byte);
        else if (byte == '\\' || (quote && byte == '\''))
            out += '\\', out += static_cast<char>(byte);
        else
            out += static_cast<char>(byte);
        ++at;
    }
    return out;
}

}  // namespace

std::string Escaped(std::string_view text)
{
    return Escape(text, false);
}

std::string Quoted(std::string_view text)
{
    return "'" + Escape(text, true) + "'";
}

}  // namespace zorvix
