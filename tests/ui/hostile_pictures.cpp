// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostile_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

#include "ui/picture_file.h"

namespace zorvix::hostile {
namespace {

// Builds small picture files in memory and then falsifies or damages them to test readers.
// Gradient and Saved let Qt write valid files, while GIF, run-length bitmap and icon containers
// are put together byte by byte. The claiming functions overwrite only size fields, so little
// pixel data stands behind a large header. Mutate applies a few random edits to a copy, drawing on
// the caller's generator. PNG checksums cover the edited bytes, so they have to be recomputed
// after the last edit, not before it.
constexpr int kIconHeaderBytes = 6 + 16;  // the directory and its one entry
constexpr int kPngIhdrData = 16;          // after the signature, the IHDR length and type

// Paints in ARGB32 first, because setPixel on an indexed image takes a colour table index instead
// of a colour. qRgba keeps the low eight bits of each channel, so red at x = 13 is 260 and wraps
// to 4.
QImage Gradient(int width, int height, QImage::Format format)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba(20 * x, 30 * y, 255 - 10 * x, 128 + 8 * y));
    return picture.convertToFormat(format);
}

// The format is passed by name because a buffer has no file extension to derive it from. QBuffer
// writes straight into bytes, which therefore has to outlive it.
QByteArray Saved(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// The reflected CRC-32 that PNG uses, one table lookup per byte. The register starts as all ones
// and is inverted at the end, so empty input gives 0.
quint32 Crc32(const char* data, qsizetype size)
{
    // Built on the first call and shared by later ones. Each entry is the effect of eight
    // single-bit steps on one byte value.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<uchar>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// LZW codes of 3 bits, least significant bit first, split into sub-blocks.
// A clear code before every pixel keeps the code width fixed: valid, if not small.
QByteArray GifPixels(int pixelCount)
{
    constexpr quint32 kClear = 4;
    constexpr quint32 kEnd = 5;
    QByteArray packed;
    quint32 bits = 0;
    int held = 0;
    // At most 7 bits are held between calls, so a new code makes 10 at most and a call emits no
    // more than one byte. The codes 4, 0, 4 give 100000100 in binary: byte 0x04 goes out and one
    // bit stays held.
    const auto put = [&](quint32 code) {
        bits |= code << held;
        for (held += 3; held >= 8; held -= 8, bits >>= 8)
            packed.append(static_cast<char>(bits & 0xFF));
    };
    for (int i = 0; i < pixelCount; ++i) {
        put(kClear);
        put(static_cast<quint32>(i % 4));
    }
    put(kEnd);
    // The last bits rarely fill a byte. An 8 x 6 frame has 97 codes, or 291 bits: 36 full bytes
    // and 3 bits that need a 37th.
    if (held > 0)
        packed.append(static_cast<char>(bits & 0xFF));
    QByteArray blocks(1, '\x02');  // the minimum code size: four colours
    // A sub-block's length is a single byte, hence the step of 255. The zero appended after the
    // loop is an empty block that ends the image data.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks.append(static_cast<char>(block.size())).append(block);
    }
    return blocks.append('\0');
}

QByteArray GifFrame(quint16 width, quint16 height)
{
    QByteArray frame("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);  // graphic control: a 100 ms delay
    frame.append('\x2C').append(QByteArray(8, '\0')).append('\0');
    // Offset 8 skips the graphic control block. The separator and the left and top positions take
    // 5 more bytes, so width lands at 13 and height at 15.
    qToLittleEndian(width, frame.data() + 8 + 5);
    qToLittleEndian(height, frame.data() + 8 + 7);
    return frame.append(GifPixels(width * height));
}

}  // namespace

QByteArray AnimatedGif()
{
    QByteArray gif("GIF89a", 6);
    gif.append(QByteArray("\x08\x00\x06\x00\x91\x00\x00", 7));  // 8 x 6, a global table of four colours
    gif.append(QByteArray("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12));
    gif.append(GifFrame(8, 6)).append(GifFrame(8, 6));
    return gif.append('\x3B');
}

namespace {

// Wraps one image in a directory with a single entry; the image starts right behind it, at byte
// 22. Fields not set here stay zero. A side of 0 stands for 256, which one byte cannot hold.
QByteArray IconAround(const QByteArray& image, quint8 side)
{
    QByteArray icon(kIconHeaderBytes, '\0');
    auto* at = reinterpret_cast<uchar*>(icon.data());
    qToLittleEndian<quint16>(1, at + 2);  // an icon, not a cursor
    qToLittleEndian<quint16>(1, at + 4);  // one image
    at[6] = side;
    at[7] = side;
    qToLittleEndian<quint16>(1, at + 10);
    qToLittleEndian<quint16>(32, at + 12);
    qToLittleEndian<quint32>(static_cast<quint32>(image.size()), at + 14);
    qToLittleEndian<quint32>(kIconHeaderBytes, at + 18);
    return icon + image;
}

// The type of value decides how many bytes are written, so callers name it where a plain int would
// have the wrong width. A field that would cross the end of the file is left alone: four bytes at
// offset 18 need at least 22.
template <typename T>
void PutAt(QByteArray& bytes, qsizetype offset, T value)
{
    if (offset + static_cast<qsizetype>(sizeof(T)) <= bytes.size())
        qToLittleEndian(value, bytes.data() + offset);
}

}  // namespace

// The writer follows the image's own format, so converting to Indexed8 is what puts a colour table
// into the file.
QByteArray Written(const char* format, int width, int height, bool palette)
{
    return Saved(Gradient(width, height, palette ? QImage::Format_Indexed8 : QImage::Format_ARGB32), format);
}

std::vector<Sample> ValidSeeds()
{
    // The run-length sample asks for 8 x 4 because that is what its fixed pixel data holds, which
    // makes its header true.
    return {
        {QStringLiteral("24-bit bitmap"), QStringLiteral("seed.bmp"),
         EncodeBmp24(Gradient(13, 7, QImage::Format_RGB32))},
        {QStringLiteral("bitmap with a palette"), QStringLiteral("seed8.bmp"), Written("BMP", 9, 5, true)},
        {QStringLiteral("run-length bitmap"), QStringLiteral("rle.bmp"), RleBmpClaiming(8, 4)},
        {QStringLiteral("true-colour PNG"), QStringLiteral("seed.png"), Written("PNG", 13, 7)},
        {QStringLiteral("PNG with a palette"), QStringLiteral("seed8.png"), Written("PNG", 9, 5, true)},
        {QStringLiteral("icon"), QStringLiteral("seed.ico"), Written("ICO", 16, 16)},
        {QStringLiteral("animated GIF"), QStringLiteral("seed.gif"), AnimatedGif()},
    };
}

// Only the width and height fields change; the pixels remain those of a 4 x 4 picture.
QByteArray BmpClaiming(qint32 width, qint32 height)
{
    QByteArray bytes = EncodeBmp24(Gradient(4, 4, QImage::Format_RGB32));
    PutAt(bytes, 18, width);
    PutAt(bytes, 22, height);
    return bytes;
}

// Rows of eight pixels as runs: a run of 8 of colour 1, then the end of the
// row; the whole picture ends after four rows, whatever the header claims.
QByteArray RleBmpClaiming(qint32 width, qint32 height)
{
    QByteArray pixels;
    for (int row = 0; row < 4; ++row)
        pixels.append(QByteArray("\x08\x01\x00\x00", 4));
    pixels.append(QByteArray("\x00\x01", 2));
    // Only the header of the 1 x 1 bitmap is kept. Its size, offset, depth and compression fields
    // are then rewritten to match an 8-byte palette and 18 bytes of runs.
    QByteArray bytes = EncodeBmp24(Gradient(1, 1, QImage::Format_RGB32)).left(BmpHeaderBytes);
    const QByteArray palette = QByteArray::fromHex("00000000ffffff00");  // black, white
    PutAt<quint32>(bytes, 2, static_cast<quint32>(BmpHeaderBytes + palette.size() + pixels.size()));
    PutAt<quint32>(bytes, 10, static_cast<quint32>(BmpHeaderBytes + palette.size()));
    PutAt(bytes, 18, width);
    PutAt(bytes, 22, height);
    // The explicit type keeps this to two bytes; an int would run on into the compression field at
    // offset 30.
    PutAt<quint16>(bytes, 28, 8);
    PutAt<quint32>(bytes, 30, 1);  // BI_RLE8
    PutAt<quint32>(bytes, 34, static_cast<quint32>(pixels.size()));
    PutAt<quint32>(bytes, 46, 2);  // colours used
    return bytes + palette + pixels;
}

// IHDR is the first chunk of a PNG, so width is at byte 16 and height at 20, both big-endian. The
// edit invalidates that chunk's checksum, so it is recomputed last.
QByteArray PngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = Written("PNG", 4, 4);
    qToBigEndian(width, bytes.data() + kPngIhdrData);
    qToBigEndian(height, bytes.data() + kPngIhdrData + 4);
    return WithPngChecksumsFixed(bytes);
}

QByteArray GifClaiming(quint16 width, quint16 height)
{
    QByteArray bytes = AnimatedGif();
    PutAt(bytes, 6, width);  // the logical screen
    PutAt(bytes, 8, height);
    // Comes to 33, the separator of the first image. The second frame keeps its 8 x 6 size.
    constexpr qsizetype kFirstImage = 6 + 7 + 12 + 8;  // signature, screen, colour table, graphic control
    PutAt(bytes, kFirstImage + 5, width);
    PutAt(bytes, kFirstImage + 7, height);
    return bytes;
}

QByteArray IcoClaiming(qint32 width, qint32 height)
{
    QByteArray bytes = Written("ICO", 16, 16);
    PutAt(bytes, kIconHeaderBytes + 4, width);
    PutAt(bytes, kIconHeaderBytes + 8, height);  // an icon's bitmap counts its mask rows too
    return bytes;
}

// The directory entry says 256 x 256, so the large claim is found only in the PNG header inside.
QByteArray IcoWithPngClaiming(quint32 width, quint32 height)
{
    return IconAround(PngClaiming(width, height), 0);
}

std::vector<Sample> HugeClaims()
{
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    // The sizes sit where arithmetic changes: 65535 x 65535 is 4294836225, which fits 32 unsigned
    // bits but not signed ones, and 65536 x 65536 is 2^32, which wraps to 0. A height of -2^31 has
    // no positive counterpart in 32 bits. Bitmaps inside icons get 2 * 65535 rows to allow for the
    // mask.
    return {
        {QStringLiteral("bitmap claiming 65535 x 65535"), QStringLiteral("huge.bmp"), BmpClaiming(65535, 65535)},
        {QStringLiteral("bitmap claiming 65536 x 65536"), QStringLiteral("huge2.bmp"), BmpClaiming(65536, 65536)},
        {QStringLiteral("bitmap claiming 2^31-1 x 2^31-1"), QStringLiteral("huge3.bmp"), BmpClaiming(kMax, kMax)},
        {QStringLiteral("bitmap claiming 65535 x -2^31 rows"), QStringLiteral("huge4.bmp"),
         BmpClaiming(65535, std::numeric_limits<qint32>::min())},
        {QStringLiteral("PNG claiming 65535 x 65535"), QStringLiteral("huge.png"), PngClaiming(65535, 65535)},
        {QStringLiteral("PNG claiming 2^31-1 x 2^31-1"), QStringLiteral("huge2.png"), PngClaiming(kMax, kMax)},
        {QStringLiteral("GIF claiming 65535 x 65535"), QStringLiteral("huge.gif"), GifClaiming(65535, 65535)},
        {QStringLiteral("icon whose bitmap claims 65535 x 65535"), QStringLiteral("huge.ico"),
         IcoClaiming(65535, 2 * 65535)},
        {QStringLiteral("icon whose bitmap claims 2^31-1 x 2^31-1"), QStringLiteral("huge2.ico"),
         IcoClaiming(kMax, kMax)},
        {QStringLiteral("icon holding a PNG claiming 65535 x 65535"), QStringLiteral("huge3.ico"),
         IcoWithPngClaiming(65535, 65535)},
        {QStringLiteral("run-length bitmap claiming 2048 x 2048"), QStringLiteral("large.bmp"),
         RleBmpClaiming(2048, 2048)},
        {QStringLiteral("PNG claiming 2048 x 2048"), QStringLiteral("large.png"), PngClaiming(2048, 2048)},
        {QStringLiteral("GIF claiming 2048 x 2048"), QStringLiteral("large.gif"), GifClaiming(2048, 2048)},
        {QStringLiteral("icon holding a PNG claiming 2048 x 2048"), QStringLiteral("large.ico"),
         IcoWithPngClaiming(2048, 2048)},
    };
}

namespace {

// Values that sit on the edges of the fields a header holds.
constexpr quint32 kBoundaryValues[] = {0,      1,      0x7F,    0x80,       0xFF,       0x7FFF,
                                       0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

// Uniform in 0 to bound - 1. The distribution needs a non-empty range, so a bound of 0 gives 0,
// and callers may pass the size of an empty array. The standard does not fix the distribution's
// algorithm, so one seed may give other values with another library.
qsizetype Below(std::mt19937& random, qsizetype bound)
{
    return bound <= 0 ? 0 : std::uniform_int_distribution<qsizetype>(0, bound - 1)(random);
}

QString FlipBits(QByteArray& bytes, std::mt19937& random)
{
    const int flips = 1 + static_cast<int>(Below(random, 8));
    // An earlier step may have emptied the array, and indexing it would then be out of range.
    for (int i = 0; i < flips && !bytes.isEmpty(); ++i)
        bytes[Below(random, bytes.size())] ^= static_cast<char>(1 << Below(random, 8));
    return QStringLiteral("flip %1 bits").arg(flips);
}

// Mostly inside the headers, where a boundary value does the most harm.
QString SetBoundary(QByteArray& bytes, std::mt19937& random)
{
    // Half of the draws stay within the first 64 bytes, or the whole file if it is shorter; the
    // others range over everything.
    const qsizetype at = Below(random, std::min<qsizetype>(bytes.size(), Below(random, 2) ? 64 : bytes.size()));
    const quint32 value = kBoundaryValues[Below(random, std::size(kBoundaryValues))];
    const int width = 1 << Below(random, 3);  // 1, 2 or 4 bytes
    for (int i = 0; i < width && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (Below(random, 2) ? i : width - 1 - i)));
    return QStringLiteral("set %1 bytes at %2 to %3").arg(width).arg(at).arg(value, 0, 16);
}

QString Insert(QByteArray& bytes, std::mt19937& random)
{
    // The extra position allows inserting after the last byte, and also into an empty array.
    const qsizetype at = Below(random, bytes.size() + 1);
    QByteArray inserted(1 + Below(random, 32), '\0');
    for (char& c : inserted)
        c = static_cast<char>(Below(random, 256));
    bytes.insert(at, inserted);
    return QStringLiteral("insert %1 bytes at %2").arg(inserted.size()).arg(at);
}

QString Erase(QByteArray& bytes, std::mt19937& random)
{
    const qsizetype at = Below(random, bytes.size());
    const qsizetype count = 1 + Below(random, 32);
    // remove stops at the end of the array, so a count reaching past it is harmless, and an empty
    // array stays empty.
    bytes.remove(at, count);
    return QStringLiteral("delete %1 bytes at %2").arg(count).arg(at);
}

QString Duplicate(QByteArray& bytes, std::mt19937& random)
{
    const qsizetype from = Below(random, bytes.size());
    // The piece is taken before the insertion, so it may be put back inside its own source range.
    // mid shortens it at the end of the file.
    const QByteArray piece = bytes.mid(from, 1 + Below(random, 64));
    const qsizetype to = Below(random, bytes.size() + 1);
    bytes.insert(to, piece);
    return QStringLiteral("copy %1 bytes from %2 to %3").arg(piece.size()).arg(from).arg(to);
}

QString Truncate(QByteArray& bytes, std::mt19937& random)
{
    // The new length is below the old one and may be 0, so every damage function has to accept an
    // empty array.
    bytes.truncate(Below(random, bytes.size()));
    return QStringLiteral("cut to %1 bytes").arg(bytes.size());
}

}  // namespace

// Applies one to three damages in turn, each working on the result of the one before. The same
// original and generator state repeat the same damage. what may be null.
QByteArray Mutate(const QByteArray& original, std::mt19937& random, QString* what)
{
    using Damage = QString (*)(QByteArray&, std::mt19937&);
    constexpr Damage kDamages[] = {FlipBits, SetBoundary, Insert, Erase, Duplicate, Truncate};
    QByteArray bytes = original;
    QStringList steps;
    for (int i = 0, count = 1 + static_cast<int>(Below(random, 3)); i < count; ++i)
        steps << kDamages[Below(random, std::size(kDamages))](bytes, random);
    // Tested after the damage, since the signature itself may be gone. Repairing only about half
    // of the files exercises both the reader's checksum test and the code behind it.
    if (bytes.startsWith("\x89PNG") && Below(random, 2)) {
        bytes = WithPngChecksumsFixed(bytes);
        steps << QStringLiteral("fix checksums");
    }
    if (what)
        *what = steps.join(QStringLiteral(", "));
    return bytes;
}

QByteArray WithPngChecksumsFixed(QByteArray png)
{
    // Skips the 8-byte signature. Each chunk has 12 bytes besides its data: length, type and
    // checksum. An IHDR of 13 bytes at 8 has its checksum at 29, and the next chunk starts at 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // A damaged length may point past the end, and the walk stops there with the rest
        // unchanged. The loop condition keeps the subtraction from going negative, and the
        // unsigned comparison keeps 0xFFFFFFFF from passing as -1.
        if (length > static_cast<quint32>(png.size() - at - 12))
            break;
        const qsizetype crcAt = at + 8 + static_cast<qsizetype>(length);
        // The checksum covers the type and the data but not the length, hence the start at at + 4.
        qToBigEndian(Crc32(png.constData() + at + 4, crcAt - at - 4), png.data() + crcAt);
        at = crcAt + 4;
    }
    return png;
}

}  // namespace zorvix::hostile
