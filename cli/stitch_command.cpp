// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stitch_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <zlib.h>

#include "cli/render_command.h"
#include "cli/render_options.h"
#include "cli/render_outputs.h"
#include "cli/stop_signals.h"
#include "picture/little_endian.h"
#include "picture/part_file.h"

namespace zorvix {
namespace {

struct StitchOptions {
    std::string output;
    PictureType type = PictureType::Png;
    std::string counts;
    int compression = DefaultPngCompression;
    std::vector<std::string> parts;
};

struct Part {
    std::string name;
    PartHeader header;
    std::size_t headerBytes = 0;
};

// A fault of the command line, or of a part named in it.
struct Refusal {
    std::string text;
};

std::optional<Refusal> ReadOptions(const std::vector<std::string>& args, StitchOptions& o)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool takesValue = word == "--counts" || word == "--compression";
        if (takesValue && i + 1 == args.size())
            return Refusal{"Missing value after '" + word + "'."};
        if (word == "--counts")
            o.counts = args[++i];
        else if (word == "--compression") {
            const std::string& v = args[++i];
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.compression);
            if (ec != std::errc{} || end != v.data() + v.size() || o.compression < 0 || o.compression > 9)
                return Refusal{"--compression must be a whole number from 0 to 9 (got '" + v + "')"};
        } else if (word.starts_with("--") && word.size() > 2)
            return Refusal{"Unknown option '" + word.substr(2) + "'. See zorvix-render --help."};
        else
            positional.push_back(word);
    }
    if (positional.size() < 2)
        return Refusal{"give OUTPUT and at least one PART; see zorvix-render --help"};
    o.output = positional.front();
    o.parts.assign(positional.begin() + 1, positional.end());
    const auto type = o.output == "-" ? std::optional(PictureType::Png) : PictureTypeFor(o.output);
    if (!type)
        return Refusal{"OUTPUT must end in .png, .bmp or .ppm, or be - for PNG on standard output (got '" + o.output
                       + "')"};
    o.type = *type;
    if (o.counts == "-" || (!o.counts.empty() && o.counts == o.output))
        return Refusal{"--counts must name a file other than OUTPUT (got '" + o.counts + "')"};
    return std::nullopt;
}

std::optional<Refusal> ReadPart(const std::string& name, Part& part)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return Refusal{"cannot read '" + name + "'"};
    std::string start(4096, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    std::string fault;
    const auto parsed = ParsePartHeader(start, &fault);
    if (!parsed)
        return Refusal{"'" + name + "' " + fault};
    part = {name, parsed->first, parsed->second};
    if (part.header.program != VersionText())
        return Refusal{"'" + name + "' was made by " + part.header.program + "; this is " + VersionText()};
    const BandRange range = BandOf(part.header.height, part.header.band, part.header.bands);
    if (range.firstRow != part.header.range.firstRow || range.rows != part.header.range.rows)
        return Refusal{"'" + name + "' is damaged: its rows are not those of its band"};
    struct stat st {};
    const auto bytes = stat(name.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (bytes < part.header.FileBytes())
        return Refusal{"'" + name + "' is truncated: " + std::to_string(bytes) + " of "
                       + std::to_string(part.header.FileBytes()) + " bytes"};
    if (bytes > part.header.FileBytes())
        return Refusal{"'" + name + "' is damaged: it holds more bytes than its header says"};
    return std::nullopt;
}

// The parts in band order, each band once, all of one picture.
std::optional<Refusal> CheckSet(std::vector<Part>& parts, bool wantCounts)
{
    const Part& first = parts.front();
    for (const Part& p : parts) {
        const PartHeader& h = p.header;
        if (h.bands != first.header.bands)
            return Refusal{"'" + p.name + "' is band " + std::to_string(h.band) + " of " + std::to_string(h.bands)
                           + ", '" + first.name + "' one of " + std::to_string(first.header.bands)};
        if (h.width != first.header.width || h.height != first.header.height)
            return Refusal{"'" + p.name + "' is of a picture of another size than '" + first.name + "'"};
        if (h.options != first.header.options)
            return Refusal{"'" + p.name + "' was drawn with other options than '" + first.name + "'"};
        if (wantCounts && !h.counts)
            return Refusal{"'" + p.name + "' holds no counts; render the bands with --counts"};
    }
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.header.band < b.header.band; });
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i].header.band == parts[i - 1].header.band)
            return Refusal{"'" + parts[i].name + "' is band " + std::to_string(parts[i].header.band) + " again, as '"
                           + parts[i - 1].name + "' is"};
    for (std::int32_t k = 0; k < first.header.bands; ++k)
        if (static_cast<std::size_t>(k) >= parts.size() || parts[static_cast<std::size_t>(k)].header.band != k)
            return Refusal{"band " + std::to_string(k) + " of " + std::to_string(first.header.bands) + " is missing"};
    return std::nullopt;
}

// Copies one part's rows into the outputs a slice at a time, checking them
// against the part's checksum; false with `*refusal` or a failed write.
bool CopyRows(const Part& part, Outputs& outputs, const StopFlag& stop, std::optional<Refusal>* refusal)
{
    std::ifstream in(part.name, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(part.headerBytes));
    const PartHeader& h = part.header;
    const std::int32_t slice = BandRows(h.width, h.range.rows, 1 << 16);
    std::vector<std::uint8_t> bytes, rgb;
    std::vector<std::int32_t> counts;
    uLong crc = crc32_z(0, nullptr, 0);
    for (std::int32_t done = 0; done < h.range.rows && !StopAsked(&stop); done += slice) {
        const std::int32_t rows = std::min(slice, h.range.rows - done);
        bytes.resize(h.RowBytes() * static_cast<std::size_t>(rows));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            *refusal = Refusal{"'" + part.name + "' is truncated"};
            return false;
        }
        crc = crc32_z(crc, bytes.data(), bytes.size());
        const std::size_t w = static_cast<std::size_t>(h.width);
        rgb.resize(3 * w * static_cast<std::size_t>(rows));
        counts.resize(h.counts ? w * static_cast<std::size_t>(rows) : 0);
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::uint8_t* row = bytes.data() + h.RowBytes() * static_cast<std::size_t>(r);
            std::copy(row, row + 3 * w, rgb.begin() + static_cast<std::ptrdiff_t>(3 * w * static_cast<std::size_t>(r)));
            for (std::size_t x = 0; h.counts && x < w; ++x) {
                counts[w * static_cast<std::size_t>(r) + x] =
                    static_cast<std::int32_t>(GetLittle32(row + 3 * w + 4 * x));
            }
        }
        if (!outputs.Band({h.range.firstRow + done, rows, h.width, rgb, counts}))
            return false;
    }
    char trailer[PartTrailerBytes + 1] = {};
    if (!StopAsked(&stop) && (!in.read(trailer, PartTrailerBytes) || std::string(trailer) != PartTrailer(crc))) {
        *refusal = Refusal{"'" + part.name + "' is damaged: its rows do not match their checksum"};
        return false;
    }
    return true;
}

int Stitch(const StitchOptions& o, std::vector<Part>& parts)
{
    const PartHeader& picture = parts.front().header;
    if (o.type == PictureType::Bmp && !FitsBmp(picture.width, picture.height))
        return Complain("a BMP file holds less than 4 GiB, too little for this picture; write .png or .ppm instead",
                        ExitBadInput);
    const StopSignals stopSignals;
    Outputs outputs;
    std::string error;
    if (!outputs.Open(o.output, o.counts, &error))
        return Complain(error, ExitBadInput);
    outputs.pictureWriter = PictureWriter(o.type, *outputs.picture, picture.width, picture.height, o.compression);
    if (!outputs.Begin(PictureBytes(o.type, picture.width, picture.height), CountsBytes(picture.width, picture.height),
                       &error))
        return Complain(error, ExitWriteFailed);
    for (const Part& part : parts) {
        std::optional<Refusal> refusal;
        if (!CopyRows(part, outputs, stopSignals.Flag(), &refusal))
            return refusal ? Complain("stitch: " + refusal->text, ExitBadInput)
                           : Complain(outputs.Failure(), ExitWriteFailed);
        if (stopSignals.Stopped())
            return StoppedBy(stopSignals);
    }
    if (!outputs.Finish(&error))
        return stopSignals.Stopped() ? StoppedBy(stopSignals) : Complain(error, ExitWriteFailed);
    return ExitWritten;
}

}  // namespace

int RunStitchCommand(const std::vector<std::string>& arguments)
{
    StitchOptions o;
    if (auto refusal = ReadOptions(arguments, o))
        return Complain("stitch: " + refusal->text, ExitBadInput);
    std::vector<Part> parts(o.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (auto refusal = ReadPart(o.parts[i], parts[i]))
            return Complain("stitch: " + refusal->text, ExitBadInput);
    if (auto refusal = CheckSet(parts, !o.counts.empty()))
        return Complain("stitch: " + refusal->text, ExitBadInput);
    return Stitch(o, parts);
}

}  // namespace zorvix
