// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picture_file.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSaveFile>
#include <algorithm>

namespace zorvix {

QByteArray EncodeBmp24(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const bool empty = rgb.width() == 0 || rgb.height() == 0;  // headers only
    if (!empty && !FitsBmp(rgb.width(), rgb.height()))
        return {};
    const auto rowBytes = static_cast<qsizetype>(BmpRowBytes(rgb.width()));
    QByteArray bytes(BmpHeaderBytes + rowBytes * rgb.height(), Qt::Uninitialized);
    auto* at = reinterpret_cast<std::uint8_t*>(bytes.data());
    const auto headers = BmpHeaders(rgb.width(), rgb.height());
    std::copy(headers.begin(), headers.end(), at);
    at += BmpHeaderBytes;
    for (int y = rgb.height() - 1; y >= 0; --y, at += rowBytes)
        PutBmpRow(rgb.constScanLine(y), rgb.width(), at);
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
