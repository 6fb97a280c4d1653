// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu bar's items that come in families: the nine formulas and the
// thirteen colour modes, each item named after its caption.

#include <array>
#include <cstdint>

namespace zorvix {

struct FractalMenuItem {
    const char* name;
    const char* caption;
    std::uint8_t kind;
    bool separatorAfter;
};

inline constexpr std::array<FractalMenuItem, 9> FractalMenuItems = {{
    {"N2MandelbrotSet1", "Z^2   Mandelbrot Set", 2, true},
    {"N3Z31", "Z^3", 3, false},
    {"Z41", "Z^4", 4, false},
    {"Z51", "Z^5", 5, false},
    {"Z61", "Z^6", 6, false},
    {"Z2Z21", "Z^2 - Z^3", 7, false},
    {"Z2Z31", "Z^2 - |Z|^3", 8, false},
    {"Z3Z31", "Z^3 - |Z|^3", 9, false},
    {"Z2SinZ1", "Z^2 - Sin(Z)", 10, false},
}};

struct ColorMenuItem {
    const char* name;
    const char* caption;
    std::uint8_t mode;
};

inline constexpr std::array<ColorMenuItem, 13> ColorMenuItems = {{
    {"Colors2", "Colors", 1},
    {"R1", "Random 1", 2},
    {"G1", "Random 2", 3},
    {"B1", "Random 3", 4},
    {"RG1", "RG", 5},
    {"RB1", "RB", 6},
    {"GB1", "GB", 7},
    {"RGB1", "RGB", 8},
    {"Gray1", "Gray", 9},
    {"Special1", "Special 1", 10},
    {"Special21", "Special 2", 11},
    {"Special31", "Special 3", 12},
    {"Special41", "Special 4", 13},
}};

}  // namespace zorvix
