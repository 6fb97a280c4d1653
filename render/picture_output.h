#pragma once
// A picture written as PNG, 24-bit BMP or binary PPM to any device, a row at
// a time where the format allows, so writing needs little beyond the picture.

#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>

class QIODevice;

namespace zorvix {

enum class PictureType : std::uint8_t { Png, Bmp, Ppm };

// The type a file name's suffix asks for (.png, .bmp, .ppm, any case);
// nothing for every other name.
[[nodiscard]] std::optional<PictureType> PictureTypeFor(const QString& fileName);

// The BMP has the gallery file's layout: 14 + 40 header bytes, 96 dpi, rows
// bottom-up as blue, green, red, each padded with zeros to 4 bytes; the PPM
// is P6 with maxval 255. Each returns false when the device takes fewer bytes
// than it is given, or once `stop` is set. The picture is Format_RGB888 or
// Format_RGB32.
[[nodiscard]] bool WritePicture(QIODevice& out, const QImage& picture, PictureType type,
                                const std::atomic<bool>* stop = nullptr);

// BMP rows and the file size are 32-bit: false for a picture too large for them.
[[nodiscard]] bool FitsBmp(int width, int height) noexcept;

}  // namespace zorvix
