// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Picture files for testing readers: small valid ones in the formats the
// preview decodes, headers that claim enormous sizes, and random damage.
// Everything is made in code, so no binary file lives in the repository.

#include <QByteArray>
#include <QString>
#include <random>
#include <vector>

namespace zorvix::hostile {

struct Sample {
    QString name;      // what it is, for messages
    QString fileName;  // the name it is saved under
    QByteArray bytes;
};

// A colour gradient written by Qt in the given format ("BMP", "PNG", "ICO"),
// true colour or, with `palette`, with a colour table.
[[nodiscard]] QByteArray Written(const char* format, int width, int height, bool palette = false);

// An animated GIF of two 8 x 6 frames.
[[nodiscard]] QByteArray AnimatedGif();

// Small valid files: bitmaps (24-bit and with a palette), PNG (true colour and
// with a palette), icons, and an animated GIF.
[[nodiscard]] std::vector<Sample> ValidSeeds();

// Files whose headers claim width x height; the rest of the file stays that of
// a small valid picture. PNG headers keep a correct checksum, so a reader
// trusts them.
[[nodiscard]] QByteArray BmpClaiming(qint32 width, qint32 height);
[[nodiscard]] QByteArray RleBmpClaiming(qint32 width, qint32 height);  // 8 bits, run-length packed
[[nodiscard]] QByteArray PngClaiming(quint32 width, quint32 height);
[[nodiscard]] QByteArray GifClaiming(quint16 width, quint16 height);
[[nodiscard]] QByteArray IcoClaiming(qint32 width, qint32 height);  // the icon's inner bitmap claims it
[[nodiscard]] QByteArray IcoWithPngClaiming(quint32 width, quint32 height);

// Headers claiming 65535 x 65535 and more, in every format, and the largest
// size a preview still decodes (2048 x 2048) over a few bytes of pixels.
[[nodiscard]] std::vector<Sample> HugeClaims();

// A damaged copy: bytes flipped, set to boundary values, inserted, deleted,
// duplicated, or the file cut short. *what receives a short description.
[[nodiscard]] QByteArray Mutate(const QByteArray& original, std::mt19937& random, QString* what);

// Recomputes every PNG chunk checksum, so damage reaches past libpng's check.
[[nodiscard]] QByteArray WithPngChecksumsFixed(QByteArray png);

}  // namespace zorvix::hostile
