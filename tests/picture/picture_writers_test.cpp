// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "picture/picture_writers.h"
#include "picture/y4m_stream.h"

namespace zorvix {
namespace {

// The tests here push one small known picture through the band writers and compare the resulting
// files with bytes worked out from the sample's formulas. WriteSample takes a writer through
// Begin, the bands from top to bottom and End; the fixture's Picture wraps that in creating an
// OutputFile, committing it and reading it back. Other tests make the writing fail, to see what
// stays on disk, or check file sizes, the colour conversion and the stream header by themselves. A
// file's contents are read after Commit, not before.
constexpr std::int32_t Width = 5;  // BMP rows of 15 bytes, padded to 16
constexpr std::int32_t Height = 3;

// Every pixel differs: red 10x+1, green 50y+2, blue 7x+11y+3.
std::vector<std::uint8_t> SampleRgb()
{
    // Rows go from the top down, three bytes to a pixel. The largest values are 41, 102 and 53, so
    // the casts lose nothing.
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(10 * x + 1), static_cast<std::uint8_t>(50 * y + 2),
                                   static_cast<std::uint8_t>(7 * x + 11 * y + 3)});
    return rgb;
}

// The same at 16 bits, each component's two bytes different: red 4099x + 1,
// green 12345y + 258, blue 65535 - 3001x - 700y.
std::vector<std::uint16_t> SampleWide()
{
    // These are deliberately not 257 times the 8-bit sample, so a writer that took the wrong set
    // of colours would produce a file that fails the comparison.
    std::vector<std::uint16_t> wide;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            wide.insert(wide.end(),
                        {static_cast<std::uint16_t>(4099 * x + 1), static_cast<std::uint16_t>(12345 * y + 258),
                         static_cast<std::uint16_t>(65535 - 3001 * x - 700 * y)});
    return wide;
}

// The sample written through `writer` in bands of `bandRows` rows.
bool WriteSample(BandWriter& writer, std::int32_t bandRows)
{
    const std::vector<std::uint8_t> rgb = SampleRgb();
    const std::vector<std::uint16_t> wide = SampleWide();
    // One count to a pixel, from 7 to 14007. Most need two bytes, so a wrong byte order shows.
    std::vector<std::int32_t> counts(Width * Height);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = static_cast<std::int32_t>(1000 * i + 7);
    // Begin comes before the first band and End after the last. A failure in one of the three ends
    // the writing at once, and the caller sees a plain false.
    if (!writer.Begin())
        return false;
    for (std::int32_t first = 0; first < Height; first += bandRows) {
        // The last band takes what is left: with bandRows 2 the three rows go out as 2 and then 1.
        const std::int32_t rows = std::min(bandRows, Height - first);
        const std::size_t at = static_cast<std::size_t>(first) * Width;
        const std::size_t n = static_cast<std::size_t>(rows) * Width;
        // Offsets are in pixels, so the two colour spans are scaled by 3 and the counts are not. A
        // writer gets all three kinds of data whatever it stores; the spans point into the vectors
        // above, which live until End has returned.
        if (!writer.Band({first, rows, Width, std::span(rgb).subspan(3 * at, 3 * n), std::span(counts).subspan(at, n),
                          std::span(wide).subspan(3 * at, 3 * n)}))
            return false;
    }
    return writer.End();
}

QByteArray Contents(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so comparisons of
    // two results should go along with a check of size or contents.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Written : public testing::Test {
protected:
    // Each test has its own fixture and so its own directory, removed with its contents when the
    // fixture goes. File names may therefore repeat between tests.
    QTemporaryDir dir;

    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // The file the picture writer of `type` makes of the sample.
    QByteArray Picture(PictureType type, const char* name, std::int32_t bandRows = 2, int bits = 8)
    {
        std::string error;
        std::optional<OutputFile> file = OutputFile::Create(Path(name), &error);
        EXPECT_TRUE(file) << error;
        // The writer works on `file`, which is declared before it and so outlives it. The order is
        // fixed: write through End, then commit, then read the file under its final name.
        const std::unique_ptr<BandWriter> writer =
            PictureWriter(type, *file, Width, Height, DefaultPngCompression, bits);
        EXPECT_TRUE(WriteSample(*writer, bandRows));
        EXPECT_TRUE(file->Commit(&error)) << error;
        return Contents(QString::fromStdString(Path(name)));
    }
};

std::uint32_t U32(const QByteArray& b, int at)
{
    // Reads four bytes with the lowest first, going from the last to the first. The cast matters,
    // since a plain char of 0x80 or more may be negative and would fill the upper bits with ones.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}

TEST(PictureType, FollowsTheSuffix)
{
    // The last suffix decides, in either case, and a dot in a folder's name does not count. A bare
    // "png" has no suffix, and a trailing slash leaves no file name.
    const std::pair<const char*, std::optional<PictureType>> cases[] = {
        {"view.png", PictureType::Png}, {"VIEW.PNG", PictureType::Png}, {"a/b.c/view.bmp", PictureType::Bmp},
        {"view.ppm", PictureType::Ppm}, {"view.jpg", std::nullopt},     {"view.txt", std::nullopt},
        {"view", std::nullopt},         {"png", std::nullopt},          {"view.png.txt", std::nullopt},
        {"view.png/", std::nullopt}};
    for (const auto& [name, type] : cases)
        EXPECT_EQ(PictureTypeFor(name), type) << name;
}

// The file's first row is the picture's last, blue first, then one zero
// byte; bands of one row land in their places as bands of three do.
TEST_F(Written, BmpHeadersAndBottomUpRows)
{
    const QByteArray bmp = Picture(PictureType::Bmp, "v.bmp", 1);
    // 54 bytes of headers, 14 and 40, and three rows of 15 bytes padded to 16.
    ASSERT_EQ(bmp.size(), 54 + 3 * 16);
    EXPECT_EQ(bmp.size(), static_cast<qsizetype>(*PictureBytes(PictureType::Bmp, Width, Height)));
    EXPECT_EQ(bmp.left(2), "BM");
    // Pairs of offset and expected value for the four-byte fields. The height at offset 22 is
    // positive, which in a BMP means that the rows run from the bottom up.
    const std::pair<int, std::uint32_t> fields32[] = {{2, 54 + 48}, {6, 0},   {10, 54},   {14, 40},   {18, 5}, {22, 3},
                                                      {30, 0},      {34, 48}, {38, 3780}, {42, 3780}, {46, 0}, {50, 0}};
    for (const auto& [at, value] : fields32)
        EXPECT_EQ(U32(bmp, at), value) << "offset " << at;
    // This field and the next are two bytes wide, so the mask drops the neighbouring field that
    // U32 reads along with them.
    EXPECT_EQ(U32(bmp, 26) & 0xFFFF, 1u);   // planes
    EXPECT_EQ(U32(bmp, 28) & 0xFFFF, 24u);  // bits per pixel
    const QByteArray firstRow = bmp.mid(54, 16);
    // Pixel (0, 2) has blue 11 * 2 + 3 = 25, green 50 * 2 + 2 = 102 and red 1, stored in that
    // order.
    EXPECT_EQ(firstRow.left(3), QByteArray("\x19\x66\x01", 3));  // (0, 2)
    EXPECT_EQ(firstRow.at(15), '\0');
    EXPECT_EQ(bmp.mid(54 + 32, 3), QByteArray("\x03\x02\x01", 3));  // (0, 0)
    EXPECT_EQ(Picture(PictureType::Bmp, "three.bmp", 3), bmp);
}

TEST_F(Written, PpmHeaderThenTopDownRows)
{
    const QByteArray ppm = Picture(PictureType::Ppm, "v.ppm");
    const QByteArray header = "P6\n5 3\n255\n";
    // Rows have no padding here, so 45 bytes follow the header.
    ASSERT_EQ(ppm.size(), header.size() + 5 * 3 * 3);
    EXPECT_EQ(ppm.size(), static_cast<qsizetype>(*PictureBytes(PictureType::Ppm, Width, Height)));
    EXPECT_EQ(ppm.left(header.size()), header);
    EXPECT_EQ(ppm.mid(header.size(), 6), QByteArray("\x01\x02\x03\x0b\x02\x0a", 6));  // (0, 0), (1, 0)
}

// All three decode to the sample, whatever the bands, at every PNG level;
// the same rows always make the same PNG bytes.
TEST_F(Written, EveryTypeDecodesToTheSample)
{
    const std::vector<std::uint8_t> rgb = SampleRgb();
    for (const auto& [type, name] : {std::pair{PictureType::Png, "v.png"}, std::pair{PictureType::Bmp, "v.bmp"},
                                     std::pair{PictureType::Ppm, "v.ppm"}}) {
        // No format is named, so Qt has to recognise the type from the bytes themselves.
        const QImage decoded = QImage::fromData(Picture(type, name, 1));
        ASSERT_EQ(decoded.size(), QSize(Width, Height)) << name;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const std::size_t i = 3 * static_cast<std::size_t>(y * Width + x);
                EXPECT_EQ(decoded.pixel(x, y), qRgb(rgb[i], rgb[i + 1], rgb[i + 2])) << name << " " << x << "," << y;
            }
    }
    // Different file names and bands must still give equal bytes, so neither may leave a trace in
    // the PNG.
    EXPECT_EQ(Picture(PictureType::Png, "a.png", 1), Picture(PictureType::Png, "b.png", 3));
}

// At 16 bits, PNG and PPM hold the wide colours, high bytes first, and a
// PNG decodes to them whatever the bands.
TEST_F(Written, SixteenBitsHoldTheWideColours)
{
    const std::vector<std::uint16_t> wide = SampleWide();
    const QByteArray ppm = Picture(PictureType::Ppm, "w.ppm", 2, 16);
    const QByteArray header = "P6\n5 3\n65535\n";
    ASSERT_EQ(ppm.size(), header.size() + 5 * 3 * 6);
    EXPECT_EQ(ppm.size(), static_cast<qsizetype>(*PictureBytes(PictureType::Ppm, Width, Height, 16)));
    EXPECT_EQ(ppm.left(header.size()), header);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // The first byte of each pair is the upper one, the reverse of the order U32 reads. Both
        // go through uint8_t so that a negative char cannot spoil the sum.
        const auto high = static_cast<std::uint8_t>(ppm.at(header.size() + 2 * static_cast<qsizetype>(i)));
        const auto low = static_cast<std::uint8_t>(ppm.at(header.size() + 2 * static_cast<qsizetype>(i) + 1));
        EXPECT_EQ(high << 8 | low, wide[i]) << i;
    }
    const QByteArray png = Picture(PictureType::Png, "w.png", 1, 16);
    EXPECT_EQ(png, Picture(PictureType::Png, "v.png", 3, 16));
    const QImage decoded = QImage::fromData(png);
    ASSERT_EQ(decoded.size(), QSize(Width, Height));
    // Without this check, an image decoded to 8 bits a component would be reported as many wrong
    // pixels instead of one wrong depth.
    EXPECT_EQ(decoded.depth(), 64) << "16 bits a component";
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::size_t i = 3 * static_cast<std::size_t>(y * Width + x);
            const QRgba64 c = decoded.pixelColor(x, y).rgba64();
            EXPECT_EQ(c.red(), wide[i]) << x << "," << y;
            EXPECT_EQ(c.green(), wide[i + 1]) << x << "," << y;
            EXPECT_EQ(c.blue(), wide[i + 2]) << x << "," << y;
        }
    EXPECT_TRUE(HoldsWideColours(PictureType::Png) && HoldsWideColours(PictureType::Ppm));
    EXPECT_FALSE(HoldsWideColours(PictureType::Bmp));
}

TEST_F(Written, CountsAreLittleEndianInPictureOrder)
{
    std::string error;
    std::optional<OutputFile> file = OutputFile::Create(Path("c.bin"), &error);
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteSample(*CountsWriter(*file), 2));
    ASSERT_TRUE(file->Commit(&error));
    const QByteArray bytes = Contents(QString::fromStdString(Path("c.bin")));
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(CountsBytes(Width, Height)));
    // Count 14, for example, is 14007 or 0x36B7, and must be stored as B7 36 00 00.
    for (int i = 0; i < Width * Height; ++i)
        EXPECT_EQ(U32(bytes, 4 * i), static_cast<std::uint32_t>(1000 * i + 7)) << i;
}

// A disk that fills up part-way: every writer fails, and neither a new file
// nor its temporary copy stays; an older file of that name is untouched.
TEST_F(Written, AFullDiskLeavesTheOlderFileAsItWas)
{
    const QByteArray older = "an older picture";
    for (const auto& [type, name] : {std::pair{PictureType::Png, "v.png"}, std::pair{PictureType::Bmp, "v.bmp"},
                                     std::pair{PictureType::Ppm, "v.ppm"}}) {
        QFile old(QString::fromStdString(Path(name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(older) == older.size());
        old.close();
        std::string error;
        {
            std::optional<OutputFile> file = OutputFile::Create(Path(name), &error);
            ASSERT_TRUE(file);
            // Going over the file size limit raises SIGXFSZ, which by default ends the process.
            // Once ignored, the write just fails with an error the writer can report.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit drops, to 20 bytes; the hard one stays, since a process without
            // privileges could not raise it again. 20 is less than the BMP headers and, for the
            // PPM, falls just after its 11-byte header, in the first row.
            const rlimit small{20, limit.rlim_max};
            setrlimit(RLIMIT_FSIZE, &small);
            // The writer is a temporary and is gone by the end of this statement, before the
            // commit.
            EXPECT_FALSE(WriteSample(*PictureWriter(type, *file, Width, Height), 1)) << name;
            // The limit applies to the whole process, so it is lifted as soon as the writing is
            // over. The commit below then has room on the disk and must still fail because of the
            // earlier write.
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, previous);
            EXPECT_FALSE(file->Commit(&error)) << name;
            EXPECT_EQ(error, "cannot write '" + Path(name) + "': File too large");
        }
        EXPECT_EQ(Contents(QString::fromStdString(Path(name))), older) << name;
        // Hidden files are listed too, so a leftover temporary copy would make the number 2.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << name;
        // Clears the directory for the next type, whose own check expects exactly one file.
        QFile::remove(QString::fromStdString(Path(name)));
    }
}

TEST_F(Written, NoFileWhereNoneCanBe)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    // Creation itself must fail, before a row is written: a missing folder is not made, and a
    // folder of the same name is not replaced.
    for (const auto& [name, says] :
         {std::pair{"no/such/v.png", "No such file or directory"}, std::pair{"folder.png", "Is a directory"}}) {
        std::string error;
        EXPECT_FALSE(OutputFile::Create(Path(name), &error));
        EXPECT_EQ(error, "cannot write '" + Path(name) + "': " + says);
    }
}

TEST(PictureBytes, BmpSizesStayWithin32Bits)
{
    EXPECT_TRUE(FitsBmp(16384, 16384));
    // A row of 37837 pixels is 113511 bytes, padded to 113512; times 37837, plus 54, it stays just
    // below 2^32. One more pixel a side goes past it.
    EXPECT_TRUE(FitsBmp(37837, 37837));   // 4,294,953,598 bytes with the headers
    EXPECT_FALSE(FitsBmp(37838, 37838));  // 4,295,218,462
    EXPECT_FALSE(FitsBmp(1000000, 1000000));
    EXPECT_FALSE(FitsBmp(0, 5));
}

// The integer BT.709 conversion at full range against the formula in
// doubles: the same byte wherever the exact value is not within 1/100 of a
// tie, greys (v, 128, 128), and the blue and red ends (255.5) clamped to 255.
TEST(Y4mStream, Bt709FullRangeIsTheFormulaRounded)
{
    // Halves go up, and the result is held to a byte's range.
    const auto rounded = [](double v) { return static_cast<int>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); };
    // True when the fraction is within 0.01 of one half, as in 127.505, where integer coefficients
    // may fairly round to the other side.
    const auto nearTie = [](double v) { return std::fabs(v - std::floor(v) - 0.5) < 0.01; };
    // Steps of 15 meet both 0 and 255, giving 18 values a component and 5832 colours.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
                // 1.8556 is 2 * (1 - 0.0722) and 1.5748 is 2 * (1 - 0.2126), which scale both
                // differences to at most 127.5 either way of 128.
                const double cb = 128 + (b - y) / 1.8556;
                const double cr = 128 + (r - y) / 1.5748;
                const YCbCr p =
                    Bt709Full(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
                if (!nearTie(y)) {
                    EXPECT_EQ(p.y, rounded(y)) << r << "," << g << "," << b;
                }
                if (!nearTie(cb)) {
                    EXPECT_EQ(p.cb, rounded(cb)) << r << "," << g << "," << b;
                }
                if (!nearTie(cr)) {
                    EXPECT_EQ(p.cr, rounded(cr)) << r << "," << g << "," << b;
                }
            }
    // For a grey the weights add up to 1, so y is v itself and both differences vanish; this must
    // hold exactly for the 256 greys, without leave for ties.
    for (int v = 0; v < 256; ++v) {
        const YCbCr grey =
            Bt709Full(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v));
        EXPECT_EQ(grey.y, v);
        EXPECT_EQ(grey.cb, 128);
        EXPECT_EQ(grey.cr, 128);
    }
    // Pure blue and pure red reach 255.5, which counts as a tie and is skipped in the loop above,
    // so the clamped ends are checked here.
    EXPECT_EQ(Bt709Full(0, 0, 255).cb, 255);
    EXPECT_EQ(Bt709Full(255, 0, 0).cr, 255);
}

TEST(Y4mStream, HeaderNamesSizeRateAndFullRange444)
{
    // The rate stays a ratio, 30000:1001, since its decimal value of about 29.97 would not be
    // exact. The line break belongs to the header.
    EXPECT_EQ(Y4mHeader(1280, 720, 30000, 1001),
              "YUV4MPEG2 W1280 H720 F30000:1001 Ip A1:1 C444 XYSCSS=444 XCOLORRANGE=FULL\n");
}

}  // namespace
}  // namespace zorvix
