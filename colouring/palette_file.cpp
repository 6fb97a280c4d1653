// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/palette_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zorvix {
namespace {

bool IsBlank(char ch) noexcept
{
    // The carriage return counts as blank because ParsePalette splits at newlines alone, so lines
    // ending in CR LF read like the others.
    return ch == ' ' || ch == '\t' || ch == '\r';
}

std::string_view Trimmed(std::string_view line) noexcept
{
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

// A whole number 0 ... 255 at the start of `rest`, which moves past it and
// the blanks after it.
bool ReadComponent(std::string_view& rest, std::int64_t& value) noexcept
{
    int v = -1;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    const std::size_t used = static_cast<std::size_t>(end - rest.data());
    // The number must end at a blank or at the end of the line, so "12.5" and "12a" fail rather
    // than read as 12. On failure neither rest nor value changes.
    if (ec != std::errc{} || v < 0 || v > 255 || (used < rest.size() && !IsBlank(rest[used])))
        return false;
    rest.remove_prefix(used);
    // std::from_chars skips no leading blanks, so they go here, ready for the next component.
    rest = Trimmed(rest);
    value = v;
    return true;
}

// Red, green and blue, then anything (a name).
bool ReadColour(std::string_view line, Colour& colour) noexcept
{
    std::int64_t rgb[3] = {};
    // Each call moves line past its number; what is left after the third is ignored. The colour is
    // written only when all three were read.
    for (std::int64_t& component : rgb)
        if (!ReadComponent(line, component))
            return false;
    colour = ComposeColour(rgb[0], rgb[1], rgb[2]);
    return true;
}

// Lines a .gpl file has besides colours; only after its header.
bool IsGimpField(std::string_view line) noexcept
{
    return line.starts_with("Name:") || line.starts_with("Columns:");
}

PaletteRead Failed(const std::string& name, std::size_t line, const std::string& what)
{
    return {{}, "palette " + name + ", line " + std::to_string(line) + ": " + what};
}

}  // namespace

PaletteRead ParsePalette(std::string_view text, const std::string& name)
{
    PaletteRead read;
    bool gimp = false;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, newline));
        // A last line without a newline takes all the remaining text, which ends the loop;
        // otherwise the newline goes too.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++number;
        // Counts only as the very first line, blanks around it aside; further down the same words
        // are read as a colour and fail.
        if (number == 1 && line == "GIMP Palette") {
            gimp = true;
            continue;
        }
        if (line.empty() || line.front() == '#' || (gimp && IsGimpField(line)))
            continue;
        Colour colour = 0;
        // The first bad line ends the parse, and the colours read so far are dropped. Blank and
        // comment lines were counted too, so number matches the line an editor shows.
        if (!ReadColour(line, colour))
            return Failed(name, number, "expected three whole numbers from 0 to 255, red, green and blue");
        // Tested before adding, so exactly MaxPaletteColours are accepted and one more is an
        // error, while surplus comments do no harm.
        if (read.colours.size() == MaxPaletteColours)
            return Failed(name, number, "more than " + std::to_string(MaxPaletteColours) + " colours");
        read.colours.push_back(colour);
    }
    if (read.colours.empty())
        return {{}, "palette " + name + " holds no colours"};
    return read;
}

PaletteRead ReadPalette(const std::string& path)
{
    // The unique_ptr closes the file through this on every return below, and does not call it when
    // the open failed.
    const auto closer = [](std::FILE* f) { std::fclose(f); };
    const std::unique_ptr<std::FILE, decltype(closer)> file(std::fopen(path.c_str(), "rb"), closer);
    if (!file)
        return {{}, "cannot read palette " + path + ": " + std::strerror(errno)};
    std::string text;
    char chunk[1 << 14];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Checked before appending, so the text never grows past the limit, and an oversized file
        // is given up without reading it to its end.
        if (text.size() + got > MaxPaletteBytes)
            return {{}, "palette " + path + " is larger than " + std::to_string(MaxPaletteBytes >> 20) + " MiB"};
        text.append(chunk, got);
    }
    // std::fread returns 0 at the end of the file and on an error alike; without this test a
    // partly read palette could be parsed as if whole.
    if (std::ferror(file.get()) != 0)
        return {{}, "cannot read palette " + path + ": " + std::strerror(errno)};
    return ParsePalette(text, path);
}

}  // namespace zorvix
