// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_render/device_copy.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zorvix {

void DeviceCopy::SetRatio(const QImage& picture, qreal ratio)
{
    if (ratio == 1) {
        m_copy = QImage();
        return;
    }
    if (IsActive() && m_copy.devicePixelRatio() == ratio)
        return;
    // Rounded up, so that a fractional ratio still covers the widget's last device pixels.
    const QSize size(static_cast<int>(std::ceil(picture.width() * ratio)),
                     static_cast<int>(std::ceil(picture.height() * ratio)));
    m_copy = QImage(size, QImage::Format_RGB32);
    m_copy.fill(Qt::black);  // defined memory; the picture's pixels cover it next
    m_copy.setDevicePixelRatio(ratio);
    TakePixels(picture, picture.rect());
    for (const auto& [key, stroke] : m_strokes)
        stroke(m_copy);
}

void DeviceCopy::TakePixels(const QImage& picture, QRect area)
{
    area &= picture.rect();
    if (!IsActive() || area.isEmpty())
        return;
    // The painter works in logical coordinates on the copy. Without the smooth
    // transformation hint it scales by nearest pixel: at an integer ratio r
    // each pixel becomes an r x r block of its own colour.
    QPainter p(&m_copy);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(area), picture, QRectF(area));
}

void DeviceCopy::Draw(QImage& picture, int key, Stroke stroke)
{
    stroke(picture);
    if (IsActive())
        stroke(m_copy);
    std::erase_if(m_strokes, [key](const auto& kept) { return kept.first == key; });
    m_strokes.emplace_back(key, std::move(stroke));
}

void DeviceCopy::TakeWholePicture(const QImage& picture)
{
    m_strokes.clear();
    TakePixels(picture, picture.rect());
}

}  // namespace zorvix
