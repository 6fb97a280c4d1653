// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_widgets.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace zorvix {

PictureWidget::PictureWidget(QWidget* parent, QSize size, const QColor& fill, OnDenseScreens dense)
    : QWidget(parent), m_surface(size, QImage::Format_RGB32), m_dense(dense)
{
    m_surface.fill(fill);
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureWidget::FollowDeviceRatio()
{
    if (m_dense == OnDenseScreens::SharpStrokes)
        m_copy.SetRatio(m_surface, devicePixelRatioF());
}

void PictureWidget::showEvent(QShowEvent* e)
{
    FollowDeviceRatio();
    QWidget::showEvent(e);
}

// The ratio is read where it is used: a paint is for the device pixels of the
// screen the window is on now. When the window moves to a screen of another
// ratio, or its screen's ratio changes, Qt paints the whole window again at
// once for the new ratio, and this paint builds the copy afresh first.
void PictureWidget::paintEvent(QPaintEvent* e)
{
    FollowDeviceRatio();
    QPainter painter(this);
    if (!m_copy.IsActive()) {
        // On a denser screen the painter scales the picture up; with no
        // smoothing hint set, each pixel becomes a block of its own colour.
        painter.drawImage(e->rect(), m_surface, e->rect());
        return;
    }
    const QImage& copy = m_copy.Image();
    const qreal ratio = copy.devicePixelRatio();
    const QRectF source(QPointF(e->rect().topLeft()) * ratio, QSizeF(e->rect().size()) * ratio);
    painter.drawImage(QRectF(e->rect()), copy, source);
}

void PictureWidget::mousePressEvent(QMouseEvent* e)
{
    if (m_mouseDown) {
        const QPoint p = e->position().toPoint();
        m_mouseDown(p.x(), p.y());
    }
}

ScaleLabel::ScaleLabel(const QString& caption, QWidget* parent, const QWidget* slider, int first, int last, int step)
    : QLabel(caption, parent), m_slider(slider), m_first(first), m_last(last), m_step(step)
{}

void ScaleLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int handle = m_slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, m_slider);
    const int span = m_slider->height() - handle;
    const QStringList numbers = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int k = 0; k < numbers.size(); ++k) {
        const int value = m_first + k * m_step;
        const int offset = QStyle::sliderPositionFromValue(m_first, m_last, value, span);
        const int centre = m_slider->y() + handle / 2 + offset - y();
        p.drawText(2, centre - metrics.height() / 2 + metrics.ascent(), numbers[k]);
    }
}

void SingleStepSpinBox::stepBy(int steps)
{
    QSpinBox::stepBy(std::clamp(steps, -1, 1));
}

void SingleStepSpinBox::mousePressEvent(QMouseEvent* e)
{
    QSpinBox::mousePressEvent(e);
    if (!isEnabled()) {
        QHideEvent stop;  // the box's own way to drop a press and its timers, without hiding it
        QSpinBox::hideEvent(&stop);
    }
}

QFrame* MakeBevel(QWidget* parent, const char* name, QRect geometry, BevelKind kind)
{
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QString::fromLatin1(name));
    bevel->setGeometry(geometry);
    switch (kind) {
    case BevelKind::LoweredBox: bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case BevelKind::LoweredFrame: bevel->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
    case BevelKind::RaisedFrame: bevel->setFrameStyle(QFrame::Box | QFrame::Raised); break;
    }
    bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bevel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont SansFont(int pixels, bool bold)
{
    return PixelFont(QStringLiteral("Liberation Sans"), pixels, bold);
}

QFont SerifFont(int pixels)
{
    return PixelFont(QStringLiteral("Liberation Serif"), pixels);
}

void PaintBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace zorvix
