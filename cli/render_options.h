// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of zorvix-render: what to draw, how large, and where to.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colouring/colouring_state.h"
#include "colouring/continuous_colour.h"
#include "colouring/pixel_colour.h"
#include "deep/exact_decimal.h"
#include "engine/escape.h"
#include "engine/formula_table.h"
#include "engine/view.h"
#include "picture/part_file.h"
#include "picture/picture_view.h"
#include "picture/picture_writers.h"

namespace zorvix {

// Which arithmetic counts: the window's 80-bit kernel, certified counts of
// the exact points, or the first while 80-bit numbers give every pixel a
// point of its own and the second past that.
enum class Arithmetic : std::uint8_t { Auto, X87, Certified };

// The view's reals exactly as written; unset ones are the exact values of
// the 80-bit defaults.
struct ExactReals {
    std::optional<ExactDecimal> centreRe, centreIm, halfWidth, halfHeight, z0Re, z0Im;
};

// Unset values are those the window has right after Start.
struct RenderOptions {
    // The formula, centre, half sizes, z0 and limit: the kind's start view,
    // with the half-height the half-width unless it is given.
    View view = StartView(FirstFractalKind);
    std::uint8_t mode = 1;
    PaletteSwitches boxes{};
    std::int32_t spread = 340;
    std::optional<std::uint64_t> seed;  // from the clock when unset, as in the window
    std::string colourDraws;            // the window's own draws, from Copy location; empty: none
    std::int32_t width = 400;
    std::int32_t height = 300;
    unsigned threads = 0;  // worker threads besides the main one
    int compression = DefaultPngCompression;
    int depth = 8;       // bits a colour component: 8, or 16 for PNG and PPM
    std::string output;  // "-" is standard output
    PictureType type = PictureType::Png;
    std::string counts;  // empty: no counts file
    bool quiet = false;
    bool progress = false;  // reports even when standard error is no terminal
    // Band K of N only, written as a part file to `output` (with the counts in
    // it when `counts` is set); the whole picture when unset.
    std::optional<BandChoice> band;
    Arithmetic arithmetic = Arithmetic::Auto;
    ExactReals exact{};
    bool beyond80Bits = false;  // a real given lies beyond the 80-bit range
    bool certified = false;     // what the arithmetic comes to for this picture
    // --smooth, --distance and the palette read from --palette (set once
    // the options are checked); the palette's file and whether its offset
    // or density were given.
    PrintColouring print{};
    bool histogram = false;  // spread the palette over the picture's counts
    std::string paletteFile;
    bool paletteShiftGiven = false;
};

struct RenderCommand {
    enum class Action : std::uint8_t { Render, Help, Version, BadInput };
    Action action = Action::BadInput;
    RenderOptions options{};
    std::string error{};  // one line naming the option and what it allows
};

// Whether the render's option --NAME takes a value (after '=' or as the next word).
[[nodiscard]] bool TakesValue(const std::string& name);

// The arguments after the program's name.
[[nodiscard]] RenderCommand ParseRenderCommand(const std::vector<std::string>& arguments);

// zorvix-render stitch: OUTPUT with its type, --counts and --compression
// in `options`, read by the render's own rules; the parts in order given.
struct StitchCommand {
    enum class Action : std::uint8_t { Stitch, Help, BadInput };
    Action action = Action::BadInput;
    RenderOptions options{};
    std::vector<std::string> parts{};
    std::string error{};  // one line naming the option and what it allows
};

// The arguments after "stitch".
[[nodiscard]] StitchCommand ParseStitchCommand(const std::vector<std::string>& arguments);

// The smallest half-width or half-height certified counts take: the
// pixels' offsets from the reference must stay within the exponents of
// 80-bit numbers.
inline constexpr std::int64_t DeepestHalfExponent = -4000;

// The picture the options describe: the view at the picture's size.
[[nodiscard]] PictureView RenderView(const RenderOptions& options) noexcept;

// The colour mode's settings, with the view's limit.
[[nodiscard]] ColourSettings RenderColours(const RenderOptions& options) noexcept;

// The colour tables, with the shuffles and factors drawn from `seed` exactly
// as one main render with the limit `nmax` draws them.
[[nodiscard]] ColouringState RenderColouring(std::int32_t nmax, std::uint64_t seed);
// The colour tables with the shuffles and factors of --colour-draws, or
// drawn from --seed (from the clock without it).
[[nodiscard]] ColouringState RenderColouring(const RenderOptions& options);

// Every option that changes a pixel, reals exactly, as one line: parts of
// one picture must all carry the same. The seed counts only in the random
// colour modes, whose colours it draws.
[[nodiscard]] std::string PixelOptionsText(const RenderOptions& options);

[[nodiscard]] const std::string& RenderHelpText();
// The stitch's own part of it: its synopsis, what it does, its exit statuses.
[[nodiscard]] const std::string& StitchHelpText();
// The movie's own part of it: its synopsis, what it does, the options, the exit statuses.
[[nodiscard]] const std::string& MovieHelpText();
[[nodiscard]] std::string VersionText();

// How the program names itself at the start of a complaint.
inline constexpr const char* ProgramName = "zorvix-render";

}  // namespace zorvix
