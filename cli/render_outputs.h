// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a render or a stitch writes: the picture (or a part) and, if
// asked for, the counts. Neither replaces its target until both are whole.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "picture/output_file.h"
#include "picture/picture_writers.h"

namespace zorvix {

struct Outputs {
    std::optional<OutputFile> picture;
    std::optional<OutputFile> counts;
    std::unique_ptr<BandWriter> pictureWriter;  // set by the caller once the file is open
    std::unique_ptr<BandWriter> countsWriter;
    const OutputFile* failed = nullptr;

    // Both files, not yet under their names; an empty `countsName` asks for none.
    [[nodiscard]] bool Open(const std::string& pictureName, const std::string& countsName, std::string* error);

    // Room for both where their sizes are known, and their headers written.
    [[nodiscard]] bool Begin(std::optional<std::uint64_t> pictureBytes, std::optional<std::uint64_t> countsBytes,
                             std::string* error);

    [[nodiscard]] bool Band(const PictureBand& band);

    // Both files are whole before either replaces its target, so only the
    // very last step, putting the counts in place, can fail after the
    // picture is in.
    [[nodiscard]] bool Finish(std::string* error);

    // The first failed file's reason.
    [[nodiscard]] std::string Failure() const;

private:
    bool Check(bool written, const OutputFile& file);
    bool Problem(std::string* error) const;
};

}  // namespace zorvix
