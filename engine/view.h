// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A view: everything that decides the counts of a picture of the plane. The
// window's exploration state holds one; zorvix-render, the bench and the
// tests build one directly. The short names are those the window shows.

#include "engine/types.h"

namespace zorvix {

struct View {
    std::uint8_t FractalKind = 0;  // a kind of formula_table.h
    Extended Pxc = 0;              // centre, plane units
    Extended Pyc = 0;
    Extended dP = 0;  // half-width and half-height, plane units
    Extended dPy = 0;
    Extended Xo = 0;  // start value z0 = Xo + i Yo
    Extended Yo = 0;
    std::int32_t Nmax = 0;     // iteration limit
    Extended EscapeLimit = 0;  // squared escape radius: |z|^2 not below it escapes
};

// The view the window shows after Start for a formula: its default centre,
// half sizes 1.5, z0 = 0, Nmax 100 and the escape limit 4.
[[nodiscard]] View StartView(std::uint8_t kind) noexcept;

// Everything a count depends on besides the point c: the key under which a
// count is valid anywhere, bit for bit.
struct KernelInputs {
    std::uint8_t kind = 2;
    Extended Xo = 0;
    Extended Yo = 0;
    std::int32_t Nmax = 0;
    Extended EscapeLimit = 4;
};

[[nodiscard]] KernelInputs KernelInputsOf(const View& v) noexcept;

}  // namespace zorvix
