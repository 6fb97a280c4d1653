/*
 * Encodes a QImage as PNG, BMP or PPM onto a QIODevice. WritePicture picks the encoder by type.
 * The BMP and PPM writers build their own headers and pull rows through RowRgb, which hides the
 * two pixel formats, while PNG is left to QImageWriter behind a forwarding device. All three send
 * their bytes through WriteAll, so a stop request or a short write ends each of them with false,
 * and whatever was already written stays on the device.
 */
#include "render/picture_output.h"

#include <QFileInfo>
#include <QIODevice>
#include <QImageWriter>
#include <QtEndian>
#include <array>
#include <limits>
#include <vector>

namespace zorvix {
namespace {

constexpr int BmpHeaderBytes = 14 + 40;
constexpr quint32 BmpPixelsPerMetre = 3780;  // 96 dpi, as the gallery file

// Rounds up to a multiple of 4: width 5 has 15 bytes of pixels and takes 16, width 4 stays at 12.
// The widening comes before the multiplication, so 3 * width is not computed in int.
qint64 BmpRowBytes(int width) noexcept { return (3 * qint64{width} + 3) / 4 * 4; }

bool StopSet(const std::atomic<bool>* stop) noexcept
{
    // Relaxed order is enough because the flag is only polled and no other data is read on the
    // strength of it.
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// The flag is looked at before the write, so once it is set no further bytes go out. A partial
// write counts as a failure and is not resumed.
bool WriteAll(QIODevice& out, const char* data, qint64 size, const std::atomic<bool>* stop)
{
    return !StopSet(stop) && out.write(data, size) == size;
}

// Red, green, blue of picture row y, in that order, into `rgb`.
void RowRgb(const QImage& picture, int y, std::vector<uchar>& rgb)
{
    if (picture.format() == QImage::Format_RGB888) {
        const uchar* line = picture.constScanLine(y);
        // Copies 3 * width bytes and not the whole scan line, since QImage pads its lines to 4
        // bytes.
        rgb.assign(line, line + 3 * static_cast<std::size_t>(picture.width()));
        return;
    }
    rgb.resize(3 * static_cast<std::size_t>(picture.width()));
    // Any format other than RGB888 is read as 32-bit QRgb words, so callers must pass only the two
    // supported formats.
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
        rgb[3 * static_cast<std::size_t>(x)] = static_cast<uchar>(qRed(line[x]));
        rgb[3 * static_cast<std::size_t>(x) + 1] = static_cast<uchar>(qGreen(line[x]));
        rgb[3 * static_cast<std::size_t>(x) + 2] = static_cast<uchar>(qBlue(line[x]));
    }
}

// The sizes are narrowed to 32 bits here, so FitsBmp must have accepted the picture first. A 2 x 2
// picture has 8-byte rows, 16 image bytes and a file size of 70.
std::array<uchar, BmpHeaderBytes> BmpHeaders(int width, int height)
{
    const auto imageBytes = static_cast<quint32>(BmpRowBytes(width) * height);
    std::array<uchar, BmpHeaderBytes> h{};
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(BmpHeaderBytes + imageBytes, &h[2]);
    qToLittleEndian<quint32>(BmpHeaderBytes, &h[10]);  // pixels follow the headers; reserved words stay 0
    uchar* info = &h[14];
    qToLittleEndian<quint32>(40, info);
    qToLittleEndian<quint32>(static_cast<quint32>(width), info + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(height), info + 8);  // positive: rows bottom-up
    qToLittleEndian<quint16>(1, info + 12);                             // planes
    qToLittleEndian<quint16>(24, info + 14);                            // bits per pixel; BI_RGB stays 0
    qToLittleEndian<quint32>(imageBytes, info + 20);
    qToLittleEndian<quint32>(BmpPixelsPerMetre, info + 24);
    qToLittleEndian<quint32>(BmpPixelsPerMetre, info + 28);
    return h;  // no colour table: colours used and important stay 0
}

bool WriteBmp(QIODevice& out, const QImage& picture, const std::atomic<bool>* stop)
{
    const auto headers = BmpHeaders(picture.width(), picture.height());
    if (!WriteAll(out, reinterpret_cast<const char*>(headers.data()), BmpHeaderBytes, stop))
        return false;
    std::vector<uchar> rgb;
    // Zeroed once and reused: the loop below touches only the first 3 * width bytes, so the
    // padding at the end stays zero for every row.
    std::vector<char> row(static_cast<std::size_t>(BmpRowBytes(picture.width())), 0);
    // The header's positive height promises the bottom row first, so this order and that sign must
    // change together.
    for (int y = picture.height() - 1; y >= 0; --y) {
        RowRgb(picture, y, rgb);
        for (std::size_t x = 0; 3 * x < rgb.size(); ++x) {
            row[3 * x] = static_cast<char>(rgb[3 * x + 2]);
            row[3 * x + 1] = static_cast<char>(rgb[3 * x + 1]);
            row[3 * x + 2] = static_cast<char>(rgb[3 * x]);
        }
        if (!WriteAll(out, row.data(), static_cast<qint64>(row.size()), stop))
            return false;
    }
    return true;
}

bool WritePpm(QIODevice& out, const QImage& picture, const std::atomic<bool>* stop)
{
    const QByteArray header = "P6\n" + QByteArray::number(picture.width()) + ' '
                              + QByteArray::number(picture.height()) + "\n255\n";
    if (!WriteAll(out, header.constData(), header.size(), stop))
        return false;
    // PPM rows have no padding and are already in red, green, blue order, so each row goes out as
    // RowRgb delivers it.
    std::vector<uchar> rgb;
    for (int y = 0; y < picture.height(); ++y) {
        RowRgb(picture, y, rgb);
        if (!WriteAll(out, reinterpret_cast<const char*>(rgb.data()), static_cast<qint64>(rgb.size()), stop))
            return false;
    }
    return true;
}

// Hands the PNG encoder's bytes on, and fails its next write once the stop
// flag is set, so a long encoding ends early too.
class StoppableDevice final : public QIODevice {
public:
    StoppableDevice(QIODevice& target, const std::atomic<bool>* stop) : m_target(target), m_stop(stop)
    {
        // Unbuffered, so each write by the encoder reaches writeData, and with it the stop check,
        // directly.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Either the full size or -1, QIODevice's error value; a partial count is never reported
        // to the encoder.
        return WriteAll(m_target, data, size, m_stop) ? size : -1;
    }

private:
    QIODevice& m_target;
    const std::atomic<bool>* m_stop;
};

bool WritePng(QIODevice& out, const QImage& picture, const std::atomic<bool>* stop)
{
    // Declared before the writer that points to it, so it is destroyed after it.
    StoppableDevice device(out, stop);
    QImageWriter writer(&device, "png");
    // The second check reports false even when the flag was set only after the last byte had gone
    // out.
    return writer.write(picture) && !StopSet(stop);
}

}  // namespace

std::optional<PictureType> PictureTypeFor(const QString& fileName)
{
    // Only the part after the last dot counts, so "a.png.bmp" is a BMP, and a name without a dot
    // has an empty suffix and matches nothing.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return PictureType::Png;
    if (suffix == QLatin1String("bmp"))
        return PictureType::Bmp;
    if (suffix == QLatin1String("ppm"))
        return PictureType::Ppm;
    return std::nullopt;
}

bool FitsBmp(int width, int height) noexcept
{
    // The 54 header bytes are taken off the limit because the file size field covers them too.
    // Empty pictures are refused as well.
    return width > 0 && height > 0
           && BmpRowBytes(width) * height <= qint64{std::numeric_limits<quint32>::max()} - BmpHeaderBytes;
}

bool WritePicture(QIODevice& out, const QImage& picture, PictureType type, const std::atomic<bool>* stop)
{
    switch (type) {
    case PictureType::Bmp:
        // The size test runs first, so a picture that does not fit fails before a single byte is
        // written.
        return FitsBmp(picture.width(), picture.height()) && WriteBmp(out, picture, stop);
    case PictureType::Ppm:
        return WritePpm(out, picture, stop);
    default:
        return WritePng(out, picture, stop);
    }
}

}  // namespace zorvix
