// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stitch_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli/exit_status.h"
#include "cli/render_options.h"
#include "cli/render_outputs.h"
#include "cli/stop_signals.h"
#include "picture/part_file.h"
#include "picture/quote.h"

namespace zorvix {
namespace {

// A fault of the command line, or of a part named in it.
struct Refusal {
    std::string text;
};

// The parts in band order, each band once, all of one picture.
std::optional<Refusal> CheckSet(std::vector<PartReader>& parts, bool wantCounts)
{
    // Each part is compared with the first, so `f` stands for the whole set. There must be at
    // least one part, as front() needs an element.
    const PartReader& first = parts.front();
    const PartHeader& f = first.Header();
    for (const PartReader& p : parts) {
        const PartHeader& h = p.Header();
        const std::string name = Quoted(p.Name());
        if (h.bands != f.bands)
            return Refusal{name + " is band " + std::to_string(h.band) + " of " + std::to_string(h.bands) + ", "
                           + Quoted(first.Name()) + " one of " + std::to_string(f.bands)};
        if (h.width != f.width || h.height != f.height)
            return Refusal{name + " is of a picture of another size than " + Quoted(first.Name())};
        if (h.options != f.options)
            return Refusal{name + " was drawn with other options than " + Quoted(first.Name())};
        // Parts that carry counts are still accepted when none are wanted; Outputs::Band then has
        // no counts writer and passes over them.
        if (wantCounts && !h.counts)
            return Refusal{name + " holds no counts; render the bands with --counts"};
    }
    // Stitch writes the parts in the order left here. The sort is stable, so of two parts with the
    // same band the one named later is reported as the repeat.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const PartReader& a, const PartReader& b) { return a.Header().band < b.Header().band; });
    // Repeats are looked for before gaps: bands 0, 0 and 1 of 3 would otherwise be reported as
    // band 1 missing, since index 1 holds band 0.
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i].Header().band == parts[i - 1].Header().band)
            return Refusal{Quoted(parts[i].Name()) + " is band " + std::to_string(parts[i].Header().band)
                           + " again, as " + Quoted(parts[i - 1].Name()) + " is"};
    // Without repeats, index k must hold band k. With bands 0 and 2 of 3, k = 1 finds band 2, so
    // band 1 is named; with 0 and 1, k = 2 is past the end. After the sort `f` may refer to
    // another part's header, but `bands` is the same in all of them.
    for (std::int32_t k = 0; k < f.bands; ++k)
        if (static_cast<std::size_t>(k) >= parts.size() || parts[static_cast<std::size_t>(k)].Header().band != k)
            return Refusal{"band " + std::to_string(k) + " of " + std::to_string(f.bands) + " is missing"};
    return std::nullopt;
}

// Copies one part's rows into the outputs a slice at a time, checking them
// against the part's checksum; false with `*refusal` or a failed write.
bool CopyRows(PartReader& part, Outputs& outputs, const StopFlag& stop, std::optional<Refusal>* refusal)
{
    const PartHeader& h = part.Header();
    const std::int32_t slice = BandRows(h.width, h.range.rows, 1 << 16);
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint16_t> wide;
    std::vector<std::int32_t> counts;
    std::string fault;
    // A part of 1000 rows with a slice of 300 goes out as 300, 300, 300 and 100 rows. A stop ends
    // the loop early and the function still returns true, so the caller must look at the flag
    // before going on.
    for (std::int32_t done = 0; done < h.range.rows && !StopAsked(&stop); done += slice) {
        const std::int32_t rows = std::min(slice, h.range.rows - done);
        if (!part.ReadRows(rows, rgb, wide, counts, &fault)) {
            *refusal = Refusal{fault};
            return false;
        }
        // `done` counts rows within the part; adding firstRow gives the row in the whole picture.
        if (!outputs.Band({h.range.firstRow + done, rows, h.width, rgb, counts, wide}))
            return false;
    }
    // The end can be checked only once all rows are read, so a stopped copy skips it.
    if (!StopAsked(&stop) && !part.CheckEnd(&fault)) {
        *refusal = Refusal{fault};
        return false;
    }
    return true;
}

int Stitch(const RenderOptions& o, std::vector<PartReader>& parts)
{
    const PartHeader& picture = parts.front().Header();
    // Both format checks come before Open, so these refusals create no output file.
    if (o.type == PictureType::Bmp && !FitsBmp(picture.width, picture.height))
        return Complain("a BMP file holds less than 4 GiB, too little for this picture; write .png or .ppm instead",
                        ExitBadInput);
    if (picture.bits == 16 && !HoldsWideColours(o.type))
        return Complain("stitch: the parts hold 16 bits a colour component, which a BMP file does not; write .png or "
                        ".ppm instead",
                        ExitBadInput);
    // Declared before `outputs` and so destroyed after it: the signals stay blocked until the
    // outputs are gone.
    const StopSignals stopSignals;
    Outputs outputs;
    std::string error;
    if (!outputs.Open(o.output, o.counts, &error))
        return Complain(error, ExitBadInput);
    outputs.pictureWriter =
        PictureWriter(o.type, *outputs.picture, picture.width, picture.height, o.compression, picture.bits);
    if (!outputs.Begin(PictureBytes(o.type, picture.width, picture.height, picture.bits),
                       CountsBytes(picture.width, picture.height), &error))
        return Complain(error, ExitWriteFailed);
    for (PartReader& part : parts) {
        std::optional<Refusal> refusal;
        // Without a refusal the false came from a failed write, whose reason the outputs hold.
        if (!CopyRows(part, outputs, stopSignals.Flag(), &refusal))
            return refusal ? Complain("stitch: " + refusal->text, ExitBadInput)
                           : Complain(outputs.Failure(), ExitWriteFailed);
        // Tested after the last part too, so a picture cut short by a stop does not reach Finish.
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
    const StitchCommand command = ParseStitchCommand(arguments);
    if (command.action == StitchCommand::Action::Help) {
        std::printf("%s", StitchHelpText().c_str());
        return ExitWritten;
    }
    if (command.action == StitchCommand::Action::BadInput) {
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return ExitBadInput;
    }
    std::vector<PartReader> parts(command.parts.begin(), command.parts.end());
    std::string fault;
    // Every part passes its own check before CheckSet compares their headers.
    for (PartReader& part : parts)
        if (!part.Check(VersionText(), &fault))
            return Complain("stitch: " + fault, ExitBadInput);
    if (auto refusal = CheckSet(parts, !command.options.counts.empty()))
        return Complain("stitch: " + refusal->text, ExitBadInput);
    return Stitch(command.options, parts);
}

}  // namespace zorvix
