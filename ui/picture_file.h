// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture file: the gallery written as a Windows 24-bit bitmap, whatever
// the name's extension.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

#include "picture/bmp_format.h"

class QIODevice;
class QWidget;

namespace zorvix {

// The whole picture as a bottom-up, uncompressed 24-bit BMP without a colour
// table. Empty when the picture is too large for the format's 32-bit sizes.
[[nodiscard]] QByteArray EncodeBmp24(const QImage& picture);

// Hands all the bytes to a file being written; false when the file does not
// take them all, as on a full disk. Tests put in one that fails part-way.
using ByteWriter = std::function<bool(QIODevice& file, const QByteArray& bytes)>;

[[nodiscard]] bool WriteAllBytes(QIODevice& file, const QByteArray& bytes);

// Writes EncodeBmp24(picture) under exactly fileName. The file is written
// beside the target and takes its place only once complete, so a failure
// never leaves a damaged file where a good one stood. On failure returns
// false and sets *errorText to "Cannot create file <name>".
[[nodiscard]] bool WritePictureFile(const QString& fileName, const QImage& picture, QString* errorText,
                                    const ByteWriter& write = WriteAllBytes);

[[nodiscard]] QString CannotCreateFileText(const QString& fileName);

// The standard error box, titled with the program's name.
void ShowFileError(QWidget* parent, const QString& text);

}  // namespace zorvix
