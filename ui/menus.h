// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu bar's items that come in families: one Fractal item per row of the
// formula table and one Color item per row of the colour-mode table, each
// captioned as its row says and named for its number.

#include <QString>

#include "colouring/colour_modes.h"
#include "engine/formula_table.h"

namespace zorvix {

// "kind2Action" ... "kind10Action", "mode1Action" ... "mode13Action".
[[nodiscard]] inline QString FractalActionName(std::uint8_t kind)
{
    return QStringLiteral("kind%1Action").arg(kind);
}

[[nodiscard]] inline QString ColourActionName(std::uint8_t mode)
{
    return QStringLiteral("mode%1Action").arg(mode);
}

// The Mandelbrot set, the first formula, stands apart from the rest.
[[nodiscard]] constexpr bool SeparatorAfter(const FormulaRow& row) noexcept
{
    return row.kind == FirstFractalKind;
}

}  // namespace zorvix
