// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widgets of the main window that own a picture and only show it.

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>
#include <functional>

#include "window_render/device_copy.h"

namespace zorvix {

// How a picture is shown on a screen whose device pixel ratio is not 1.
enum class OnDenseScreens {
    PixelBlocks,  // each pixel a block of device pixels: a picture of pixels only
    SharpStrokes  // through a DeviceCopy: its text and shapes drawn at the device's resolution
};

// A widget that owns one picture, blits it and reports mouse presses in its
// own logical pixel coordinates. The picture stays at the widget's logical
// size whatever the screen; on a denser screen what is shown is scaled up
// with no smoothing, or, with SharpStrokes, a DeviceCopy that follows the
// widget's device pixel ratio.
class PictureWidget : public QWidget {
    Q_OBJECT
public:
    PictureWidget(QWidget* parent, QSize size, const QColor& fill, OnDenseScreens dense = OnDenseScreens::PixelBlocks);

    // The picture, pixel for pixel at its logical size.
    [[nodiscard]] QImage& Surface() noexcept { return m_surface; }
    [[nodiscard]] const QImage& Surface() const noexcept { return m_surface; }
    // What the screen shows: the device copy while there is one, else the picture.
    [[nodiscard]] const QImage& Shown() const noexcept { return m_copy.IsActive() ? m_copy.Image() : m_surface; }
    void SetMouseDown(std::function<void(int x, int y)> handler) { m_mouseDown = std::move(handler); }

    // With SharpStrokes, what is drawn on the picture goes through these, so
    // that the device copy shows it too (see DeviceCopy).
    void Draw(int key, DeviceCopy::Stroke stroke) { m_copy.Draw(m_surface, key, std::move(stroke)); }
    void TakePixels(QRect area) { m_copy.TakePixels(m_surface, area); }
    void TakeWholePicture() { m_copy.TakeWholePicture(m_surface); }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // Builds the device copy afresh if the widget's device pixel ratio is not
    // the copy's: the window has moved to another screen, or its ratio changed.
    void FollowDeviceRatio();

    QImage m_surface;
    DeviceCopy m_copy;  // stays empty with PixelBlocks
    OnDenseScreens m_dense;
    std::function<void(int, int)> m_mouseDown;
};

// The iteration-limit scale: its caption's numbers stand beside the slider
// positions they name (every fourth position from the top), not in a block.
class ScaleLabel : public QLabel {
    Q_OBJECT
public:
    ScaleLabel(const QString& caption, QWidget* parent, const QWidget* slider, int first, int last, int step);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const QWidget* m_slider;
    int m_first, m_last, m_step;
};

// A spin edit that moves by one value per step, whatever asks for the step.
// QSpinBox steps ten at a time for Page Up, Page Down and the wheel with Ctrl,
// and several for one large wheel turn; the values in between would be passed
// over without their change events.
//
// An arrow press whose step disables the box (the last frame) ends at once.
// Disabling drops the box's focus and with it its press, but the press then
// starts its repeat timer regardless, and the release never reaches a
// disabled widget: the timer would run on, and once the box is enabled again
// it would take no key steps.
class SingleStepSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

enum class BevelKind { LoweredBox, LoweredFrame, RaisedFrame };

[[nodiscard]] QFrame* MakeBevel(QWidget* parent, const char* name, QRect geometry, BevelKind kind);
[[nodiscard]] QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& text,
                                const QFont& font);

// A font given as character height in pixels.
[[nodiscard]] QFont PixelFont(const QString& family, int pixels, bool bold = false);
[[nodiscard]] QFont SansFont(int pixels, bool bold = false);  // stands in for MS Sans Serif
[[nodiscard]] QFont SerifFont(int pixels);                    // stands in for Times New Roman

// Fills a widget's background with a colour of its own.
void PaintBackground(QWidget* widget, const QColor& colour);

}  // namespace zorvix
