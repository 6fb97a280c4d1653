// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the installed icons with DefaultViewPicture, the function the window
// icon comes from, so the icon a desktop shows before the program starts is
// the picture the running window carries.
//
//   zorvix_icons <app id> <folder> <size>...
//
// writes <folder>/hicolor/<n>x<n>/apps/<app id>.png for every size given and
// <folder>/hicolor/scalable/apps/<app id>.svg around the largest of them.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "window_render/preview_picture.h"

namespace {

[[nodiscard]] QByteArray EncodePng(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// The picture is made of escape counts, one per pixel, and has no shapes to
// describe: the scalable icon therefore embeds the largest rendering as a
// base64 PNG in an <image> element. Themes that prefer a scalable icon then
// show the same picture as the fixed sizes.
[[nodiscard]] QByteArray ScalableIcon(const QByteArray& png, int size)
{
    const QByteArray side = QByteArray::number(size);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Zorvix's default view as drawn by its own renderer: the "
           + side
           + " px PNG icon,\n"
             "     embedded as a base64 data URI, since the picture is pixels rather than shapes. -->\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
             " version=\"1.1\" width=\""
           + side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side
           + "\">\n"
             "  <image x=\"0\" y=\"0\" width=\""
           + side + "\" height=\"" + side
           + "\" preserveAspectRatio=\"none\"\n"
             "         xlink:href=\"data:image/png;base64,"
           + png.toBase64()
           + "\"/>\n"
             "</svg>\n";
}

[[nodiscard]] bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "zorvix_icons: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: zorvix_icons <app id> <folder> <size>...\n");
        return 2;
    }
    const QString id = QString::fromLocal8Bit(argv[1]);
    const QString theme = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/hicolor/");
    int largestSize = 0;
    QByteArray largest;
    for (int i = 3; i < argc; ++i) {
        const int n = std::atoi(argv[i]);
        if (n <= 0 || n > 1024) {
            std::fprintf(stderr, "zorvix_icons: bad size %s\n", argv[i]);
            return 2;
        }
        const QByteArray png = EncodePng(zorvix::DefaultViewPicture(QSize(n, n)));
        if (!WriteFile(theme + QStringLiteral("%1x%1/apps/%2.png").arg(n).arg(id), png))
            return 1;
        if (n > largestSize) {
            largestSize = n;
            largest = png;
        }
    }
    const QString svg = theme + QStringLiteral("scalable/apps/%1.svg").arg(id);
    return WriteFile(svg, ScalableIcon(largest, largestSize)) ? 0 : 1;
}
