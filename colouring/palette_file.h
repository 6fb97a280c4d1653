// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Palette files: GIMP's .gpl ("GIMP Palette", then "Name:", "Columns:" and
// "#" lines besides the colours) and Fractint's .map (colours alone). A
// colour is a line of three whole numbers 0 ... 255, red, green and blue,
// optionally followed by a name. Blank lines and "#" comments go anywhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace zorvix {

// The most colours a palette may hold, and the largest file read.
inline constexpr std::size_t MaxPaletteColours = 1 << 16;
inline constexpr std::size_t MaxPaletteBytes = 16 << 20;

struct PaletteRead {
    std::vector<Colour> colours;  // in the file's order; empty when there is an error
    std::string error;            // one line naming the file, and the line where it applies; empty if none
};

// The colours of a palette's text; `name` is how the errors name the file.
[[nodiscard]] PaletteRead ParsePalette(std::string_view text, const std::string& name);

// The palette in the file at `path`.
[[nodiscard]] PaletteRead ReadPalette(const std::string& path);

}  // namespace zorvix
