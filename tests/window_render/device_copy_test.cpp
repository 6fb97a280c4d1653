// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "window_render/device_copy.h"

namespace zorvix {
namespace {

// A picture whose every pixel's colour names its place.
QImage Positions(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x >> 8) | (y >> 8) << 4));
    return picture;
}

QPoint PlaceOf(QRgb colour)
{
    return {qRed(colour) | (qBlue(colour) & 0xF) << 8, qGreen(colour) | qBlue(colour) >> 4 << 8};
}

// A fractional ratio rounds the copy up to whole device pixels, and every one
// of them, the last column and row included, shows the picture's pixel there
// (give or take the nearest-pixel rounding), never the copy's blank fill.
TEST(DeviceCopy, AFractionalRatioCoversEveryDevicePixel)
{
    const QImage picture = Positions(QSize(405, 555));
    DeviceCopy copy;
    copy.SetRatio(picture, 1.5);
    const QImage& shown = copy.Image();
    ASSERT_EQ(shown.size(), QSize(608, 833));
    EXPECT_EQ(shown.devicePixelRatio(), 1.5);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint place = PlaceOf(shown.pixel(x, y));
            ASSERT_LE(std::abs(place.x() - x / 1.5), 1.0) << x << "," << y;
            ASSERT_LE(std::abs(place.y() - y / 1.5), 1.0) << x << "," << y;
        }
    }
}

// Strokes kept under one key replace each other: only the latest is drawn
// again at a new ratio, however often the picture was drawn over.
TEST(DeviceCopy, KeepsTheLatestStrokeUnderEachKey)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    DeviceCopy copy;
    int drawn = 0;
    for (const QColor colour : {Qt::red, Qt::green, Qt::blue})
        copy.Draw(picture, 0, [&drawn, colour](QImage& image) {
            ++drawn;
            QPainter(&image).fillRect(QRect(2, 2, 3, 3), colour);
        });
    EXPECT_EQ(drawn, 3) << "on the picture only, at ratio 1";
    EXPECT_FALSE(copy.IsActive());
    copy.SetRatio(picture, 2);
    EXPECT_EQ(drawn, 4);
    EXPECT_EQ(copy.Image().pixel(5, 5), QColor(Qt::blue).rgb());
    copy.SetRatio(picture, 1);
    EXPECT_FALSE(copy.IsActive());
}

}  // namespace
}  // namespace zorvix
