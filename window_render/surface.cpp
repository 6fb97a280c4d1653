// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/surface.h"

#include <QFontMetrics>
#include <QPainter>

#include "engine/number_format.h"

namespace zorvix {

// Puts text on a surface by filling a cell as wide as the text's advance and one font height tall,
// then drawing on the baseline, one ascent below y.
void TextOut(QPainter& painter, int x, int y, const QString& text, const QColor& background)
{
    const QFontMetrics metrics(painter.font());
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), background);
    painter.drawText(x, y + metrics.ascent(), text);
}

QString FormatNumber(Extended value, int digits, const std::string& separator)
{
    return QString::fromStdString(FormatGeneral(value, digits, separator));
}

}  // namespace zorvix
