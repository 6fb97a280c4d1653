// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small picture of the default Mandelbrot view, for the window icon and the
// About box.

#include <QImage>
#include <QSize>

namespace zorvix {

[[nodiscard]] QImage DefaultViewPicture(QSize size);

}  // namespace zorvix
