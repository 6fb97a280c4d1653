// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/colour_draws.h"

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace zorvix {
namespace {

template <std::size_t N>
std::string PermutationText(const std::array<std::int32_t, N>& p)
{
    std::string text;
    for (std::size_t k = 0; k < N; ++k)
        text += (k ? "." : "") + std::to_string(p[k]);
    return text;
}

// Hex floating point writes the binary value without rounding, so ReadFactor gets back the same
// factor.
std::string FactorText(const Real48& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "%La", r.value());
    return text;
}

// Splits `text` at the first `separator`: the part before it, and text
// becomes the rest (empty if there is none).
std::string_view Take(std::string_view& text, char separator)
{
    const std::size_t at = text.find(separator);
    const std::string_view head = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
    return head;
}

bool ReadField(std::string_view& text, std::string_view name, std::string_view& value)
{
    const std::string_view field = Take(text, '/');
    // The size test comes first so that field[name.size()] exists. The field is taken off `text`
    // even when its name is wrong.
    if (field.size() <= name.size() || field.substr(0, name.size()) != name || field[name.size()] != '=')
        return false;
    value = field.substr(name.size() + 1);
    return true;
}

template <std::size_t N>
bool ReadPermutation(std::string_view text, std::array<std::int32_t, N>& out)
{
    std::array<bool, N> seen{};
    for (std::size_t k = 0; k < N; ++k) {
        const std::string_view item = Take(text, '.');
        // Each number has one spelling: 7 passes, 07 does not. At most two digits also keep v
        // below 100, clear of overflow.
        if (item.empty() || item.size() > 2 || (item.size() == 2 && item[0] == '0'))
            return false;
        std::int32_t v = 0;
        for (const char d : item) {
            if (d < '0' || d > '9')
                return false;
            v = v * 10 + (d - '0');
        }
        // N distinct values below N in N places make a permutation, so no further test of the
        // values is needed.
        if (v >= static_cast<std::int32_t>(N) || seen[static_cast<std::size_t>(v)])
            return false;
        seen[static_cast<std::size_t>(v)] = true;
        out[k] = v;
    }
    return text.empty();
}

bool ReadFactor(std::string_view text, Real48& out)
{
    if (text.size() < 3 || text.size() > 40 || text.substr(0, 2) != "0x")
        return false;
    // strtold needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    // strtold sets errno on a range error but does not clear it on success, so an old value would
    // refuse a good factor.
    errno = 0;
    const long double v = std::strtold(copy.c_str(), &end);
    if (errno != 0 || end != copy.c_str() + copy.size() || !(v >= 0 && v < 1))
        return false;
    const Real48 held(v);
    if (held.value() != v)
        return false;  // more bits than a factor holds
    out = held;
    return true;
}

}  // namespace

std::string ColourDrawsText(const ColouringState& c)
{
    return "s15=" + PermutationText(c.Shuffle15) + "/s30=" + PermutationText(c.Shuffle30)
           + "/rgb=" + FactorText(c.RandomRed) + "," + FactorText(c.RandomGreen) + "," + FactorText(c.RandomBlue);
}

bool ReadColourDraws(std::string_view text, std::int32_t nmax, ColouringState& c)
{
    std::string_view s15, s30, rgb;
    if (!ReadField(text, "s15", s15) || !ReadField(text, "s30", s30) || !ReadField(text, "rgb", rgb) || !text.empty())
        return false;
    // All fields are read into a copy, and c is assigned only after the last test has passed.
    ColouringState read = c;
    if (!ReadPermutation(s15, read.Shuffle15) || !ReadPermutation(s30, read.Shuffle30))
        return false;
    // The tests run left to right, so the two Take calls yield red, then green, and leave blue. A
    // fourth value would stay in blue's text, where strtold stops at the comma and ReadFactor
    // refuses it.
    if (!ReadFactor(Take(rgb, ','), read.RandomRed) || !ReadFactor(Take(rgb, ','), read.RandomGreen)
        || !ReadFactor(rgb, read.RandomBlue))
        return false;
    // Whole-number division: an nmax of 1000 gives widths 71 and 35, and an nmax of 13 gives 0 for
    // both.
    read.Band15Width = nmax / 14;
    read.Band30Width = nmax / 28;
    c = read;
    return true;
}

}  // namespace zorvix
