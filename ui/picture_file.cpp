// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picture_file.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSaveFile>
#include <QtEndian>
#include <limits>

namespace zorvix {
namespace {

void Put16(uchar* at, quint16 value) { qToLittleEndian(value, at); }
void Put32(uchar* at, quint32 value) { qToLittleEndian(value, at); }

void PutHeaders(uchar* at, QSize size, quint32 imageBytes)
{
    at[0] = 'B';
    at[1] = 'M';
    Put32(at + 2, BmpPixelOffset + imageBytes);
    Put32(at + 6, 0);  // the two reserved words
    Put32(at + 10, BmpPixelOffset);
    uchar* info = at + BmpFileHeaderBytes;
    Put32(info + 0, BmpInfoHeaderBytes);
    Put32(info + 4, static_cast<quint32>(size.width()));
    Put32(info + 8, static_cast<quint32>(size.height()));  // positive: rows stored bottom-up
    Put16(info + 12, 1);                                   // planes
    Put16(info + 14, 24);                                  // bits per pixel
    Put32(info + 16, 0);                                   // BI_RGB, no compression
    Put32(info + 20, imageBytes);
    Put32(info + 24, BmpPixelsPerMetre);
    Put32(info + 28, BmpPixelsPerMetre);
    Put32(info + 32, 0);  // colours used: no colour table
    Put32(info + 36, 0);  // colours important: all
}

// Rows from the bottom up, each pixel blue, green, red; the padding stays zero.
void PutPixels(uchar* at, const QImage& rgb32)
{
    const qint64 rowBytes = BmpRowBytes(rgb32.width());
    for (int y = rgb32.height() - 1; y >= 0; --y, at += rowBytes) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        uchar* out = at;
        for (int x = 0; x < rgb32.width(); ++x) {
            *out++ = static_cast<uchar>(qBlue(source[x]));
            *out++ = static_cast<uchar>(qGreen(source[x]));
            *out++ = static_cast<uchar>(qRed(source[x]));
        }
    }
}

}  // namespace

QByteArray EncodeBmp24(const QImage& picture)
{
    const QImage rgb32 = picture.convertToFormat(QImage::Format_RGB32);
    const qint64 imageBytes = BmpRowBytes(rgb32.width()) * rgb32.height();
    if (imageBytes > qint64{std::numeric_limits<quint32>::max()} - BmpPixelOffset)
        return {};
    QByteArray bytes(BmpPixelOffset + imageBytes, '\0');
    auto* at = reinterpret_cast<uchar*>(bytes.data());
    PutHeaders(at, rgb32.size(), static_cast<quint32>(imageBytes));
    PutPixels(at + BmpPixelOffset, rgb32);
    return bytes;
}

QString CannotCreateFileText(const QString& fileName)
{
    return QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(fileName);
}

bool WriteAllBytes(QIODevice& file, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool WritePictureFile(const QString& fileName, const QImage& picture, QString* errorText, const ByteWriter& write)
{
    const QByteArray bytes = EncodeBmp24(picture);
    // QSaveFile also refuses an existing file marked read-only, which a rename could otherwise replace.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(false);  // never write into the target itself
    // size() writes out what is buffered first, so it counts what the disk took.
    if (!bytes.isEmpty() && file.open(QIODevice::WriteOnly) && write(file, bytes) && file.size() == bytes.size()
        && file.commit())
        return true;
    file.cancelWriting();  // the half-written copy is removed, the target untouched
    if (errorText)
        *errorText = CannotCreateFileText(fileName);
    return false;
}

void ShowFileError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), text);
}

}  // namespace zorvix
