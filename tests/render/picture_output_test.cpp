/*
 * Checks the bytes that WritePicture produces, how it fails, and how a file name selects the type.
 * Sample paints a small picture with known colours and Written encodes it in memory; the BMP and
 * PPM tests then look at fixed offsets, while EveryType decodes the bytes with Qt's readers and
 * compares pixels. FillingDevice stands in for a disk without room, so that failing writes can be
 * tested without a real one.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>
#include <string>

#include "render/picture_output.h"

namespace zorvix {
namespace {

// Five columns make BMP rows of 15 bytes, padded to 16; every pixel differs.
QImage Sample(QImage::Format format)
{
    QImage picture(5, 3, format);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qRgb(10 * x + 1, 50 * y + 2, 7 * x + 11 * y + 3));
    return picture;
}

QByteArray Written(const QImage& picture, PictureType type)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT, not ASSERT: a failed write is reported, yet the bytes written so far still go back
    // to the caller.
    EXPECT_TRUE(WritePicture(buffer, picture, type));
    return bytes;
}

// Reading through a pointer needs no alignment, so offsets such as 2 and 10 work. The range is not
// checked here; callers assert the array's size first.
quint32 U32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 U16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

TEST(PictureType, FollowsTheSuffix)
{
    // Only the last suffix counts, in either case. The dot in a folder name is no suffix, a bare
    // "png" has none, and a trailing slash leaves no file name.
    const std::pair<const char*, std::optional<PictureType>> cases[] = {
        {"view.png", PictureType::Png}, {"VIEW.PNG", PictureType::Png}, {"a/b.c/view.bmp", PictureType::Bmp},
        {"view.ppm", PictureType::Ppm}, {"view.jpg", std::nullopt},     {"view.txt", std::nullopt},
        {"view", std::nullopt},         {"png", std::nullopt},          {"view.png.txt", std::nullopt},
        {"view.png/", std::nullopt}};
    for (const auto& [name, type] : cases)
        EXPECT_EQ(PictureTypeFor(QString::fromLatin1(name)), type) << name;
}

TEST(PictureBytes, BmpHeadersAndBottomUpRows)
{
    const QByteArray bmp = Written(Sample(QImage::Format_RGB888), PictureType::Bmp);
    // 14 bytes of file header and 40 of info header, then three padded rows: 102 bytes in all.
    ASSERT_EQ(bmp.size(), 54 + 3 * 16);
    EXPECT_EQ(bmp.left(2), "BM");
    // Pairs of byte offset and expected value. The file size at 2 includes the headers, the image
    // size at 34 only the padded rows. The height at 22 is positive, which in BMP means that rows
    // run bottom up.
    const std::pair<int, quint32> fields32[] = {{2, 54 + 48}, {6, 0},  {10, 54},   {14, 40},   {18, 5}, {22, 3},
                                                {30, 0},      {34, 48}, {38, 3780}, {42, 3780}, {46, 0}, {50, 0}};
    for (const auto& [at, value] : fields32)
        EXPECT_EQ(U32(bmp, at), value) << "offset " << at;
    EXPECT_EQ(U16(bmp, 26), 1);   // planes
    EXPECT_EQ(U16(bmp, 28), 24);  // bits per pixel
    // The file's first row is the picture's last, blue first, then one zero byte.
    const QByteArray firstRow = bmp.mid(54, 16);
    // Pixel (0, 2) has red 1, green 50 * 2 + 2 = 102 = 0x66 and blue 11 * 2 + 3 = 25 = 0x19,
    // stored in reverse order.
    EXPECT_EQ(firstRow.left(3), QByteArray("\x19\x66\x01", 3));  // (0, 2)
    EXPECT_EQ(firstRow.at(15), '\0');
    EXPECT_EQ(bmp.mid(54 + 32, 3), QByteArray("\x03\x02\x01", 3));  // (0, 0)
}

TEST(PictureBytes, PpmHeaderThenTopDownRows)
{
    const QByteArray ppm = Written(Sample(QImage::Format_RGB32), PictureType::Ppm);
    const QByteArray header = "P6\n5 3\n255\n";
    // PPM rows have no padding, so 45 bytes follow the header even though a row is 15 bytes long.
    ASSERT_EQ(ppm.size(), header.size() + 5 * 3 * 3);
    EXPECT_EQ(ppm.left(header.size()), header);
    EXPECT_EQ(ppm.mid(header.size(), 6), QByteArray("\x01\x02\x03\x0b\x02\x0a", 6));  // (0, 0), (1, 0)
}

class EveryType : public testing::TestWithParam<QImage::Format> {};

// All three files decode to the picture itself.
TEST_P(EveryType, DecodesToThePicture)
{
    const QImage picture = Sample(GetParam());
    for (const auto& [type, format] :
         {std::pair{PictureType::Png, "PNG"}, std::pair{PictureType::Bmp, "BMP"}, std::pair{PictureType::Ppm, "PPM"}}) {
        // The format is named so that the reader for exactly that type must accept the bytes.
        const QImage decoded = QImage::fromData(Written(picture, type), format);
        ASSERT_EQ(decoded.size(), picture.size()) << format;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(decoded.pixel(x, y), picture.pixel(x, y)) << format << " " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryType, testing::Values(QImage::Format_RGB888, QImage::Format_RGB32));

// Takes `room` bytes, then no more, like a disk that fills up.
class FillingDevice final : public QIODevice {
public:
    explicit FillingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write that crosses the limit is cut short, and the next one fails: with 20 bytes of room,
    // a 54-byte write takes 20 and a further one returns -1.
    qint64 writeData(const char*, qint64 size) override
    {
        const qint64 taken = std::min(size, m_room);
        m_room -= taken;
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 m_room;
};

TEST(PictureBytes, FailsOnAFullDeviceAndWhenStopped)
{
    const QImage picture = Sample(QImage::Format_RGB888);
    const std::atomic<bool> stop{true};
    for (PictureType type : {PictureType::Png, PictureType::Bmp, PictureType::Ppm}) {
        // Twenty bytes are too few for any of the types: a BMP here needs 102 and a PPM 56, and a
        // PNG's signature and first chunk alone take 33.
        FillingDevice full(20);
        EXPECT_FALSE(WritePicture(full, picture, type)) << int(type);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // This buffer can grow, so only the raised flag can make the write fail.
        EXPECT_FALSE(WritePicture(buffer, picture, type, &stop)) << int(type);
    }
}

TEST(PictureBytes, BmpSizesStayWithin32Bits)
{
    // At three bytes a pixel, 16384 squared takes 805306368 bytes, while 40000 squared takes
    // 4800000000, more than 32 bits hold. A picture without columns is refused as well.
    EXPECT_TRUE(FitsBmp(16384, 16384));
    EXPECT_FALSE(FitsBmp(40000, 40000));
    EXPECT_FALSE(FitsBmp(0, 5));
}

}  // namespace
}  // namespace zorvix
