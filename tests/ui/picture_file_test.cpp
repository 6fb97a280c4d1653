// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

#include "file_trouble.h"
#include "print_qstring.h"
#include "ui/picture_file.h"

namespace zorvix {
namespace {

using testing_support::FileSizeLimit;
using testing_support::Immutable;
using testing_support::ProtectedCase;
using testing_support::ProtectedTargets;

// Checks the bitmap encoder, the writing of its result to disk, the loop that feeds a device, and
// the error box. The layout tests read fields and pixels out of EncodeBmp24's bytes at offsets
// worked out by hand, which lets the file tests use EncodeBmp24 itself as the reference for what
// must stand on disk. The failure tests share one path: note or write a target, make
// WritePictureFile fail, then compare the result, the error text, the old contents and what lies
// in the folder. Each file test has its own temporary directory, so the tests need no order among
// themselves.
constexpr int kGalleryWidth = 405;
constexpr int kGalleryHeight = 555;

// Reads two bytes when size is 2 and four for any other size. The caller must keep offset plus
// size inside the array. The offsets need not be aligned: the four-byte file size, for one, starts
// at offset 2.
quint32 Field(const QByteArray& bytes, int offset, int size)
{
    const auto* at = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    return size == 2 ? qFromLittleEndian<quint16>(at) : qFromLittleEndian<quint32>(at);
}

QImage Gallery(QRgb fill = qRgb(255, 255, 255))
{
    // A new QImage has undefined pixels, so the fill is what makes two calls with the same colour
    // encode to the same bytes.
    QImage picture(kGalleryWidth, kGalleryHeight, QImage::Format_RGB32);
    picture.fill(fill);
    return picture;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a
    // before-and-after comparison also works for a target that cannot be read.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening with WriteOnly cuts an existing file to nothing first. The file is flushed and
    // closed when it goes out of scope on return.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString& dir)
{
    // Hidden and System make leftovers with a leading dot, broken links and special files show up
    // too, so a comparison with the expected names catches any stray entry.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// ---- The bitmap layout ----------------------------------------------------

struct HeaderCase {
    const char* name;
    int offset;
    int size;
    quint32 value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HeaderCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class GalleryHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(GalleryHeader, HoldsItsField)
{
    const QByteArray bytes = EncodeBmp24(Gallery());
    // 54 header bytes plus 555 rows of 1216 bytes make 674934. The assertion also stops the test
    // before Field could read beyond a result that is too short.
    ASSERT_EQ(bytes.size(), 674934);
    EXPECT_EQ(Field(bytes, GetParam().offset, GetParam().size), GetParam().value) << GetParam().name;
}

// The signature is 0x42 | 0x4D00 = 0x4D42, which little-endian order puts on disk as B, then M.
// Resolution is stored in pixels per metre: 96 / 0.0254 = 3779.5, rounded to 3780.
INSTANTIATE_TEST_SUITE_P(
    Fields, GalleryHeader,
    testing::Values(HeaderCase{"signature BM", 0, 2, 'B' | ('M' << 8)}, HeaderCase{"file size", 2, 4, 674934},
                    HeaderCase{"reserved words", 6, 4, 0}, HeaderCase{"pixel data offset", 10, 4, 54},
                    HeaderCase{"information header size", 14, 4, 40}, HeaderCase{"width", 18, 4, 405},
                    HeaderCase{"height, positive for bottom-up rows", 22, 4, 555}, HeaderCase{"one plane", 26, 2, 1},
                    HeaderCase{"24 bits per pixel", 28, 2, 24}, HeaderCase{"no compression", 30, 4, 0},
                    HeaderCase{"image size of 555 rows of 1216 bytes", 34, 4, 674880},
                    HeaderCase{"horizontal resolution 96 dpi", 38, 4, 3780},
                    HeaderCase{"vertical resolution 96 dpi", 42, 4, 3780}, HeaderCase{"no colour table", 46, 4, 0},
                    HeaderCase{"all colours important", 50, 4, 0}));

struct PixelCase {
    const char* name;
    int x;
    // Counted from the top as in QImage, although the file stores the bottom row first.
    int y;
    QRgb colour;
};

void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.name;
}

// Corners and a middle pixel, each a colour whose three bytes all differ.
constexpr PixelCase kMarkedPixels[] = {
    {"first pixel of the top row", 0, 0, 0x102030},
    {"last pixel of the top row", 404, 0, 0x405060},
    {"first pixel of the bottom row", 0, 554, 0x708090},
    {"last pixel of the bottom row", 404, 554, 0xA0B0C0},
    {"a middle pixel", 200, 300, 0xD0E0F0},
};

class GalleryPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(GalleryPixel, StandsBottomUpAsBlueGreenRed)
{
    QImage picture = Gallery(qRgb(1, 2, 3));
    // All five marks are set in every case over a background of another colour, so a pixel that
    // lands in the wrong place cannot pass by chance. The OR makes the colour opaque, as the table
    // leaves the top byte zero.
    for (const PixelCase& c : kMarkedPixels)
        picture.setPixel(c.x, c.y, c.colour | 0xFF000000u);
    const QByteArray bytes = EncodeBmp24(picture);
    const PixelCase& c = GetParam();
    // Row 554 comes first in the file, so y = 554 gives row offset 0. For the last pixel of the
    // top row: 54 + 554 * 1216 + 3 * 404 = 674930, whose three bytes are followed only by the
    // padding byte at 674933.
    const qsizetype at = 54 + qsizetype{kGalleryHeight - 1 - c.y} * 1216 + 3 * c.x;
    EXPECT_EQ(static_cast<uchar>(bytes[at]), qBlue(c.colour)) << c.name;
    EXPECT_EQ(static_cast<uchar>(bytes[at + 1]), qGreen(c.colour)) << c.name;
    EXPECT_EQ(static_cast<uchar>(bytes[at + 2]), qRed(c.colour)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Marked, GalleryPixel, testing::ValuesIn(kMarkedPixels));

TEST(EncodeBmp24, PadsEveryGalleryRowWithOneZeroByte)
{
    const QByteArray bytes = EncodeBmp24(Gallery());
    for (int row = 0; row < kGalleryHeight; ++row) {
        const qsizetype rowStart = 54 + qsizetype{row} * 1216;
        // A row holds 405 * 3 = 1215 colour bytes, at 0 to 1214. As the picture is white, the last
        // of them is 255 and stands out clearly from the zero padding after it.
        ASSERT_EQ(static_cast<uchar>(bytes[rowStart + 1214]), 255) << "row " << row;
        ASSERT_EQ(bytes[rowStart + 1215], '\0') << "row " << row;
    }
}

TEST(EncodeBmp24, WritesAnOddWidthPictureByteForByte)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0x01, 0x02, 0x03));
    picture.setPixel(1, 0, qRgb(0x04, 0x05, 0x06));
    picture.setPixel(2, 0, qRgb(0x07, 0x08, 0x09));
    picture.setPixel(0, 1, qRgb(0x11, 0x12, 0x13));
    picture.setPixel(1, 1, qRgb(0x14, 0x15, 0x16));
    picture.setPixel(2, 1, qRgb(0x17, 0x18, 0x19));
    const QByteArray bytes = EncodeBmp24(picture);
    ASSERT_EQ(bytes.size(), 54 + 2 * 12);
    // The image size field counts padded rows: 3 pixels take 9 bytes, rounded up to 12, and two
    // rows make 24.
    EXPECT_EQ(Field(bytes, 34, 4), 24u);
    // The length is given because the text contains zero bytes; without it the array would end at
    // the first padding byte.
    const QByteArray bottomRowFirst("\x13\x12\x11\x16\x15\x14\x19\x18\x17\0\0\0"
                                    "\x03\x02\x01\x06\x05\x04\x09\x08\x07\0\0\0",
                                    24);
    EXPECT_EQ(bytes.mid(54), bottomRowFirst);
}

struct WidthCase {
    int width;
    int rowBytes;
};

class RowPadding : public testing::TestWithParam<WidthCase> {};

TEST_P(RowPadding, RoundsEachRowUpToFourBytes)
{
    QImage picture(GetParam().width, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QByteArray bytes = EncodeBmp24(picture);
    EXPECT_EQ(bytes.size(), 54 + 3 * GetParam().rowBytes) << "width " << GetParam().width;
    EXPECT_EQ(Field(bytes, 2, 4), static_cast<quint32>(bytes.size()));
}

// Width 1 needs 3 bytes and gets 4, width 2 goes from 6 to 8, and width 5 from 15 to 16. Width 4
// needs exactly 12, so it shows that a row which already fits gets no extra four bytes.
INSTANTIATE_TEST_SUITE_P(Widths, RowPadding,
                         testing::Values(WidthCase{1, 4}, WidthCase{2, 8}, WidthCase{3, 12}, WidthCase{4, 12},
                                         WidthCase{5, 16}));

// Uses Qt's own BMP reader as a check that is independent of the hand-made offsets. The largest
// channel values are 180, 200 and 86, so no colour wraps past 255.
TEST(EncodeBmp24, DecodesBackToThePicture)
{
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(30 * x, 50 * y, 7 * x + 11 * y));
    const QImage decoded = QImage::fromData(EncodeBmp24(picture), "BMP");
    ASSERT_FALSE(decoded.isNull());
    // The reader chooses its own pixel format, so the result is converted to that of the original
    // before comparing.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), picture);
}

TEST(EncodeBmp24, GivesTheSameBytesWhateverThePictureFormat)
{
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 * x, 80 * y, 255 - 20 * x));
    const QByteArray expected = EncodeBmp24(picture);
    // Both formats keep eight bits a channel, so converting loses nothing and any difference must
    // come from how the encoder reads the pixels.
    EXPECT_EQ(EncodeBmp24(picture.convertToFormat(QImage::Format_RGB888)), expected);
    EXPECT_EQ(EncodeBmp24(picture.convertToFormat(QImage::Format_ARGB32)), expected);
}

// ---- Writing the file ------------------------------------------------------

class PictureFileName : public testing::TestWithParam<const char*> {};

TEST_P(PictureFileName, ReceivesTheBitmapUnderExactlyThatName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QString::fromUtf8(GetParam()));
    // A marker value, to prove that a successful write leaves the caller's error text alone.
    QString error = QStringLiteral("untouched");
    ASSERT_TRUE(WritePictureFile(name, Gallery(), &error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    // Exactly one entry with the given name means that no extension was added or changed and no
    // temporary file was left.
    EXPECT_EQ(Entries(dir.path()), QStringList{QString::fromUtf8(GetParam())});
    const QByteArray written = ReadAll(name);
    EXPECT_EQ(written.size(), 674934);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two arrays of 674934 bytes.
    EXPECT_TRUE(written == EncodeBmp24(Gallery()));
}

INSTANTIATE_TEST_SUITE_P(Names, PictureFileName,
                         testing::Values("gallery.bmp", "gallery.emf", "gallery.ico", "gallery.wmf", "gallery",
                                         "two words.bmp.txt", "Galerie d’été.bmp", "画廊 №1.bmp", "Ω ∑ ≠ 🌀.emf"));

TEST(WritePictureFile, ReplacesALargerExistingFileCompletely)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("old.bmp"));
    // Larger than the 674934 bytes of the new file, so writing over the start without cutting off
    // the rest would leave a tail of x bytes.
    ASSERT_TRUE(WriteRaw(name, QByteArray(1'000'000, 'x')));
    QString error;
    ASSERT_TRUE(WritePictureFile(name, Gallery(), &error));
    EXPECT_TRUE(ReadAll(name) == EncodeBmp24(Gallery()));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("old.bmp")});
}

struct UnwritableCase {
    const char* name;
    const char* path;  // inside the test directory, which holds an empty directory "sub"
};

void PrintTo(const UnwritableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnwritableTarget : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableTarget, FailsWithTheCannotCreateText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString name = dir.filePath(QString::fromUtf8(GetParam().path));
    QString error;
    EXPECT_FALSE(WritePictureFile(name, Gallery(), &error));
    EXPECT_EQ(error, QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(name));
    // Also proves that the directory "missing" was not created along the way.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("sub")});
    EXPECT_TRUE(Entries(dir.filePath(QStringLiteral("sub"))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, UnwritableTarget,
                         testing::Values(UnwritableCase{"a name in a directory that does not exist",
                                                        "missing/gallery.bmp"},
                                         UnwritableCase{"a name that is an existing directory", "sub"}));

TEST(WritePictureFile, AFailedWriteLeavesTheGoodFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("good.bmp"));
    QString error;
    ASSERT_TRUE(WritePictureFile(name, Gallery(qRgb(10, 20, 30)), &error));
    bool written = true;
    {
        // The new file needs 674934 bytes, far more than the limit. The block ends the limit's
        // lifetime before the checks below, and the two colours tell the old file from the new
        // one.
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        written = WritePictureFile(name, Gallery(qRgb(200, 100, 50)), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(name));
    EXPECT_TRUE(ReadAll(name) == EncodeBmp24(Gallery(qRgb(10, 20, 30))));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("good.bmp")});
}

TEST(WritePictureFile, KeepsAFileMarkedReadOnly)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("kept.bmp"));
    ASSERT_TRUE(WriteRaw(name, QByteArray("precious")));
    // Only the file loses its write permission. The directory stays writable, so the system would
    // still allow another file to be renamed over this one; the refusal must come from looking at
    // the target itself.
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    if (QFileInfo(name).isWritable())
        GTEST_SKIP() << "this user may write any file, so no file is read-only to it";
    QString error;
    EXPECT_FALSE(WritePictureFile(name, Gallery(), &error));
    EXPECT_EQ(error, QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(name));
    EXPECT_EQ(ReadAll(name), QByteArray("precious"));
}

// Copies QSaveFile left behind would be named "<target>.XXXXXX".
QStringList CopiesBeside(const QString& target)
{
    const QFileInfo info(target);
    // The pattern needs a dot after the full file name, so the target does not match itself. This
    // is narrower than Entries because a prepared case may hold other entries in the same
    // directory.
    return QDir(info.path())
        .entryList({info.fileName() + QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

class ProtectedTarget : public testing::TestWithParam<ProtectedCase> {};

TEST_P(ProtectedTarget, FailsAndLeavesEverythingAsItWas)
{
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the guard is gone by the time the temporary
    // directory is removed.
    std::unique_ptr<Immutable> guard;
    QString skip;
    const QString name = GetParam().prepare(dir.path(), guard, &skip);
    // An empty name means that the preparation failed, which is an error; a filled skip text means
    // that the case cannot run here. The name is checked first, so a skipped case must return one
    // as well.
    ASSERT_FALSE(name.isEmpty()) << GetParam().name;
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const QByteArray before = ReadAll(name);
    QString error;
    EXPECT_FALSE(WritePictureFile(name, Gallery(), &error));
    EXPECT_EQ(error, QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(name));
    EXPECT_EQ(ReadAll(name), before);
    EXPECT_TRUE(CopiesBeside(name).isEmpty()) << CopiesBeside(name).join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, ProtectedTarget, testing::ValuesIn(ProtectedTargets()));

// ---- A disk that fills part-way ---------------------------------------------------

struct ShortWriteCase {
    const char* name;
    qsizetype taken;       // bytes the disk takes before it is full
    bool failureReported;  // false: the device claims success all the same
};

void PrintTo(const ShortWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class DiskFillsPartWay : public testing::TestWithParam<ShortWriteCase> {};

TEST_P(DiskFillsPartWay, LeavesTheGoodFileAndNoCopy)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("good.bmp"));
    QString error;
    ASSERT_TRUE(WritePictureFile(name, Gallery(qRgb(10, 20, 30)), &error));
    const ShortWriteCase c = GetParam();
    // Stands in for the normal writer. It stores only the first c.taken bytes, and with
    // failureReported false it still returns true, so the write must be found short without
    // relying on the writer's answer.
    const ByteWriter fillsUp = [c](QIODevice& file, const QByteArray& bytes) {
        const QByteArray taken = bytes.left(c.taken);
        return file.write(taken) == taken.size() && !c.failureReported;
    };
    EXPECT_FALSE(WritePictureFile(name, Gallery(qRgb(200, 100, 50)), &error, fillsUp));
    EXPECT_EQ(error, QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(name));
    EXPECT_TRUE(ReadAll(name) == EncodeBmp24(Gallery(qRgb(10, 20, 30))));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("good.bmp")});
}

// The sizes sit on the edges: nothing, exactly the 54 header bytes, and one byte short of 674934.
// The last case stores 337467 bytes and reports success.
INSTANTIATE_TEST_SUITE_P(Writes, DiskFillsPartWay,
                         testing::Values(ShortWriteCase{"no byte fits", 0, true},
                                         ShortWriteCase{"the headers fit, no pixel", 54, true},
                                         ShortWriteCase{"all but the last byte fit", 674933, true},
                                         ShortWriteCase{"half fits and the device claims success", 674934 / 2, false}));

// A device that takes at most `piece` bytes a call, and nothing past `room`.
class Trickle final : public QIODevice {
public:
    // Opened here because QIODevice refuses to write to a device that is not open.
    Trickle(qint64 piece, qint64 room) : m_piece(piece), m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray received;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Takes the smallest of the request, the piece size and the room left. With pieces of 1000
        // and room for 674934 bytes, 674 full calls are followed by one of 934.
        const qint64 n = std::min({size, m_piece, m_room - qint64{received.size()}});
        // A full device reports an error instead of zero bytes taken, so a caller that loops until
        // all is written gets a clear end.
        if (n <= 0)
            return -1;
        received.append(data, n);
        return n;
    }

private:
    qint64 m_piece;
    qint64 m_room;
};

TEST(WriteAllBytes, KeepsWritingWhileTheDeviceTakesPieces)
{
    const QByteArray bytes = EncodeBmp24(Gallery());
    Trickle device(1000, bytes.size());
    EXPECT_TRUE(WriteAllBytes(device, bytes));
    EXPECT_TRUE(device.received == bytes);
}

TEST(WriteAllBytes, FailsWhenTheDeviceIsFull)
{
    const QByteArray bytes = EncodeBmp24(Gallery());
    // One byte too little room: the last successful call takes 933 bytes, and the next one, for
    // the remaining byte, returns -1.
    Trickle device(1000, bytes.size() - 1);
    EXPECT_FALSE(WriteAllBytes(device, bytes));
    EXPECT_EQ(device.received.size(), bytes.size() - 1);
}

TEST(ShowFileError, ShowsTheTextInACriticalBox)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString shown;
    // Queued before the call below, which blocks while the box is open; the timer then fires in
    // the box's own event loop. Capturing the locals by reference works because that happens
    // before this test returns.
    QTimer::singleShot(0, qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no box up, icon and shown keep their starting values and the expectations below
        // fail.
        if (!box)
            return;
        icon = box->icon();
        shown = box->text();
        box->done(QMessageBox::Ok);
    });
    ShowFileError(nullptr, QStringLiteral("Cannot create file /no/such/place.bmp"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(shown, QStringLiteral("Cannot create file /no/such/place.bmp"));
}

}  // namespace
}  // namespace zorvix
