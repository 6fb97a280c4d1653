// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of zorvix-render movie: a zoom drawn as a sequence of ordinary
// stills, frame f the still of its own options.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/render_options.h"

namespace zorvix {

// OUTPUT's one integer conversion: %d with flags from "-0+ " and a width,
// between literal text ("%%" is a percent sign).
struct FramePattern {
    std::string prefix, suffix;  // literal, "%%" already made "%"
    bool leftAlign = false, zeroPad = false, plus = false, space = false;
    int width = 0;
};

// The pattern, or nothing with `*error` set to one line.
[[nodiscard]] std::optional<FramePattern> ParseFramePattern(const std::string& text, std::string* error);
// The file name of frame `frame`, as printf would format the pattern with it.
[[nodiscard]] std::string FrameFileName(const FramePattern& pattern, std::int64_t frame);

struct MovieCommand {
    enum class Action : std::uint8_t { Draw, List, Help, Version, BadInput };
    Action action = Action::BadInput;
    std::string error{};  // one line naming the option and what it allows
    std::int32_t frames = 100;
    std::int32_t first = 0, last = 99;  // the frames to draw, both included
    std::uint32_t rateNumerator = 30, rateDenominator = 1;
    std::string output;  // "-" or a .y4m name: one stream; else a pattern of PNG, BMP or PPM names
    bool stream = false;
    FramePattern pattern{};
    // The frames first ... last: each one's still options (a still of
    // these with an output draws the frame) and what they come to.
    std::vector<std::vector<std::string>> frameArguments;
    std::vector<RenderOptions> frameOptions;
};

// The arguments after "movie".
[[nodiscard]] MovieCommand ParseMovieCommand(const std::vector<std::string>& arguments);

// Frame f's half-width, hw0 (hw / hw0)^(f / (n - 1)), as the decimal of 20
// significant digits nearest to its value in MPFR at 256 bits (correctly
// rounded, so the same on every machine): the ends exactly hw0 and hw.
// A half-width's relative error of 10^-20 moves no pixel of a picture up to
// a million pixels wide by more than 10^-14 of a pixel.
[[nodiscard]] ExactDecimal FrameHalfWidth(const ExactDecimal& hw0, const ExactDecimal& hw, std::int32_t frame,
                                          std::int32_t frames);

// "1.5", "1e-12", "-7.5e-1": a decimal in scientific notation, exactly.
[[nodiscard]] std::string ScientificText(const ExactDecimal& value);

// A word as a POSIX shell reads it back: as it is, or in single quotes.
[[nodiscard]] std::string ShellWord(const std::string& word);

}  // namespace zorvix
