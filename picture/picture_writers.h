// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures and counts streamed to a file band by band, as they are made:
// binary PPM (P6) and the counts file from the top down, PNG row by row
// through one deflate stream, and 24-bit BMP, whose rows run bottom-up, each
// band written in its place. PNG and PPM also take 16 bits a component.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "picture/bmp_format.h"
#include "picture/output_file.h"
#include "picture/picture_render.h"

namespace zorvix {

enum class PictureType : std::uint8_t { Png, Bmp, Ppm };

// The type a file name's suffix asks for (.png, .bmp, .ppm, any case).
[[nodiscard]] std::optional<PictureType> PictureTypeFor(const std::string& fileName);

// Whether pictures of this type can hold 16 bits a component: PNG and PPM.
[[nodiscard]] bool HoldsWideColours(PictureType type) noexcept;

// The exact size of a file of this type, or nothing where it is not known
// before the pixels are (PNG). `bits` a component: 8, or 16 where the type
// holds it.
[[nodiscard]] std::optional<std::uint64_t> PictureBytes(PictureType type, std::int64_t width, std::int64_t height,
                                                        int bits = 8) noexcept;
[[nodiscard]] std::uint64_t CountsBytes(std::int64_t width, std::int64_t height) noexcept;

class BandWriter {
public:
    virtual ~BandWriter() = default;
    // Each returns false once a write has failed; the file says why.
    [[nodiscard]] virtual bool Begin() = 0;
    [[nodiscard]] virtual bool Band(const PictureBand& band) = 0;
    [[nodiscard]] virtual bool End() = 0;
};

inline constexpr int DefaultPngCompression = 6;

// The picture's writer into `file`. The BMP needs a file it can seek in.
// At 16 bits (PNG and PPM) it writes the bands' wide colours, each
// component high byte first.
[[nodiscard]] std::unique_ptr<BandWriter> PictureWriter(PictureType type, OutputFile& file, std::int32_t width,
                                                        std::int32_t height, int pngCompression = DefaultPngCompression,
                                                        int bits = 8);

// Every count as a little-endian 32-bit integer, rows from the top, each from the left.
[[nodiscard]] std::unique_ptr<BandWriter> CountsWriter(OutputFile& file);

}  // namespace zorvix
