// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/render_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string_view>

#include "colouring/colour_draws.h"
#include "colouring/colour_modes.h"
#include "colouring/palette_file.h"
#include "colouring/shuffles.h"
#include "engine/formula_table.h"
#include "engine/formulas.h"
#include "engine/worker_pool.h"
#include "picture/quote.h"

#ifndef ZORVIX_VERSION
// Turns the command line's words into a checked set of render or stitch options, or into one error
// message, and turns the options back into a line of text that describes the pixels. Words are
// first sorted into values, switches and file names against a grammar, and only then are the
// values checked and stored through a table of rules. Later steps fill in defaults, choose the
// arithmetic, check the output and then the print colouring, all on the same RenderOptions, so
// each can rely on what the earlier ones settled. A check answers with an empty optional when it
// has no complaint, and the first complaint ends the parse.
#define ZORVIX_VERSION "4.0"
#endif

namespace zorvix {
namespace {

// Reals are read exactly into the extended format, in the C notation
// whatever the locale: from_chars rounds correctly and knows no locale.
std::optional<Extended> ParseReal(const std::string& text)
{
    const char* end = text.data() + text.size();
    Extended value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Reading must end exactly at the last character, so 1.5x and 1.5 with a trailing space are
    // refused. from_chars also accepts inf and nan, which the isfinite test turns away.
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A real as written, exactly, and its nearest 80-bit value; the latter is
// absent when it lies beyond the 80-bit range (certified counts still take it).
struct ParsedReal {
    ExactDecimal exact;
    std::optional<Extended> nearest;
};

// Fails only when the exact form cannot be read. A number that is good but outside the 80-bit
// range still succeeds, with nearest left empty, and it is up to the caller to notice that.
std::optional<ParsedReal> ParseExactReal(const std::string& text)
{
    auto exact = ExactDecimal::Parse(text);
    if (!exact)
        return std::nullopt;
    // from_chars takes no '+', which the exact form does.
    const std::string plain = !text.empty() && text.front() == '+' ? text.substr(1) : text;
    return ParsedReal{*exact, ParseReal(plain)};
}

// T is deduced from the limits, and a number too large for T sets ec rather than wrapping. With an
// unsigned T a minus sign is not accepted, so -1 is refused instead of becoming a huge value. A
// leading plus is refused too, and 8.0 fails because reading stops at the point.
template <typename T>
std::optional<T> ParseWhole(const std::string& text, T min, T max)
{
    const char* end = text.data() + text.size();
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}

// A number from min to max, in the C notation.
std::optional<double> ParseBounded(const std::string& text, double min, double max)
{
    const auto value = ParseReal(text);
    // The limits are tested on the extended value, before the narrowing to double could round a
    // number just outside onto the limit itself.
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return static_cast<double>(*value);
}

// Gives one part more than there are separators, and keeps empty ones: "1,,2" gives "1", "" and
// "2", and an empty text gives one empty part. Callers therefore test the exact number of parts
// and leave empty ones to the number parsers, which refuse them.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (const char ch : text)
        if (ch == separator)
            parts.emplace_back();
        else
            parts.back() += ch;
    return parts;
}

// RE,IM into the 80-bit fields (0 where out of their range, which then
// needs certified counts) and the exact ones.
bool StoreExactPoint(const std::string& text, Extended& re, Extended& im, std::optional<ExactDecimal>& exactRe,
                     std::optional<ExactDecimal>& exactIm, bool& beyond80Bits)
{
    const std::vector<std::string> parts = Split(text, ',');
    if (parts.size() != 2)
        return false;
    // Both halves are parsed before any field is written, so a bad second number does not leave
    // half a point behind.
    const auto parsedRe = ParseExactReal(parts[0]);
    const auto parsedIm = ParseExactReal(parts[1]);
    if (!parsedRe || !parsedIm)
        return false;
    re = parsedRe->nearest.value_or(0);
    im = parsedIm->nearest.value_or(0);
    exactRe = parsedRe->exact;
    exactIm = parsedIm->exact;
    // The flag is or-ed, not assigned, because several options share it: a centre out of range
    // must still count after a later half-width that fits.
    beyond80Bits = beyond80Bits || !parsedRe->nearest || !parsedIm->nearest;
    return true;
}

// The sign and zero tests use the exact value, since a tiny positive number may have no 80-bit
// value or round to zero there. Such a number is accepted with half at 0 and marks the view as
// beyond 80 bits, so x87 will not be used with a window of no width.
bool StoreExactHalf(const std::string& text, Extended& half, std::optional<ExactDecimal>& exact, bool& beyond80Bits)
{
    const auto parsed = ParseExactReal(text);
    if (!parsed || parsed->exact.Negative() || parsed->exact.IsZero())
        return false;
    half = parsed->nearest.value_or(0);
    exact = parsed->exact;
    beyond80Bits = beyond80Bits || !parsed->nearest || !(half > 0);
    return true;
}

std::optional<Arithmetic> ParseArithmetic(const std::string& text)
{
    if (text == "auto")
        return Arithmetic::Auto;
    if (text == "x87")
        return Arithmetic::X87;
    if (text == "certified")
        return Arithmetic::Certified;
    return std::nullopt;
}

// Takes exactly three parts in the order red, green, blue: "1,1,0" switches red and green on and
// blue off, while "1,1" and "1,1,2" are refused.
std::optional<PaletteSwitches> ParseBoxes(const std::string& text)
{
    const std::vector<std::string> parts = Split(text, ',');
    if (parts.size() != 3)
        return std::nullopt;
    bool on[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto bit = ParseWhole(parts[static_cast<std::size_t>(i)], 0, 1);
        if (!bit)
            return std::nullopt;
        on[i] = *bit == 1;
    }
    return PaletteSwitches{on[0], on[1], on[2]};
}

// Standard output carries the picture, if anything.
std::optional<std::string> ParseFileName(const std::string& text)
{
    return text.empty() || text == "-" ? std::nullopt : std::optional(text);
}

bool ParseSize(const std::string& text, RenderOptions& o)
{
    std::string lower = text;
    // Only the capital X is folded, so 1920X1080 reads like 1920x1080. A third part, as in
    // 10x10x3, fails the count below.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return ch == 'X' ? 'x' : ch; });
    const std::vector<std::string> parts = Split(lower, 'x');
    if (parts.size() != 2)
        return false;
    const auto w = ParseWhole(parts[0], 1, MaxPictureSide);
    const auto h = ParseWhole(parts[1], 1, MaxPictureSide);
    if (!w || !h)
        return false;
    o.width = *w;
    o.height = *h;
    return true;
}

// K/N with 0 <= K < N.
bool ParseBand(const std::string& text, RenderOptions& o)
{
    const std::vector<std::string> parts = Split(text, '/');
    if (parts.size() != 2)
        return false;
    // N is read first because it sets K's upper limit: for 3/8, K may be 0 to 7, so 8/8 is
    // refused. When N is bad, K stays empty too, which is why one test of k covers both.
    const auto n = ParseWhole(parts[1], 1, MaxPictureSide);
    const auto k = n ? ParseWhole(parts[0], 0, *n - 1) : std::nullopt;
    if (!k)
        return false;
    o.band = BandChoice{*k, *n};
    return true;
}

// Stores a parsed value; false when there is none.
template <typename T, typename U>
bool Store(const std::optional<T>& parsed, U& field)
{
    if (!parsed)
        return false;
    // The cast checks nothing, so a rule's own range has to fit the field's type. Where the field
    // is an optional, the cast wraps the value in it.
    field = static_cast<U>(*parsed);
    return true;
}

// One option that takes a value. The name is stored without its dashes and is what FindRule
// compares, so it must be unique in the table: the first match wins.
struct Rule {
    const char* name;
    const char* allowed;  // completes "--name must be ..."
    // Writes the value into the options and returns true, or returns false to have the message
    // built from name and allowed. A rule may set several fields, and it sees what earlier options
    // have already stored.
    std::function<bool(const std::string&, RenderOptions&)> apply;
};

std::string WholeNumberRange(int first, int last)
{
    return "a whole number from " + std::to_string(first) + " to " + std::to_string(last);
}

// The table is built on the first call and never changes afterwards, so the Rule pointers that
// FindRule hands out and Words keeps stay valid until the program ends.
const std::vector<Rule>& ValueRules()
{
    // The two range texts are static because the rules keep only their c_str() pointers; as plain
    // locals they would be gone after the first call.
    static const std::string KindRange = WholeNumberRange(FirstFractalKind, LastFractalKind);
    static const std::string ModeRange = WholeNumberRange(FirstColourMode, LastColourMode);
    using O = RenderOptions;
    using S = std::string;
    static const std::vector<Rule> rules = {
        {"kind", KindRange.c_str(),
         [](const S& v, O& o) {
             // The braces make both limits plain int, so that T is deduced as int whatever type
             // the constants have.
             return Store(ParseWhole(v, int{FirstFractalKind}, int{LastFractalKind}), o.view.FractalKind);
         }},
        {"centre", "two numbers RE,IM such as -0.75,0",
         [](const S& v, O& o) {
             return StoreExactPoint(v, o.view.Pxc, o.view.Pyc, o.exact.centreRe, o.exact.centreIm, o.beyond80Bits);
         }},
        {"half-width", "a positive number such as 1.5",
         [](const S& v, O& o) { return StoreExactHalf(v, o.view.dP, o.exact.halfWidth, o.beyond80Bits); }},
        {"half-height", "a positive number such as 1.5",
         [](const S& v, O& o) { return StoreExactHalf(v, o.view.dPy, o.exact.halfHeight, o.beyond80Bits); }},
        {"nmax", "a whole number from 100 to 2147483647",
         [](const S& v, O& o) { return Store(ParseWhole(v, 100, INT32_MAX), o.view.Nmax); }},
        {"z0", "two numbers RE,IM such as 0.25,-0.1",
         [](const S& v, O& o) {
             return StoreExactPoint(v, o.view.Xo, o.view.Yo, o.exact.z0Re, o.exact.z0Im, o.beyond80Bits);
         }},
        {"arithmetic", "x87, certified or auto",
         [](const S& v, O& o) { return Store(ParseArithmetic(v), o.arithmetic); }},
        {"mode", ModeRange.c_str(),
         [](const S& v, O& o) { return Store(ParseWhole(v, int{FirstColourMode}, int{LastColourMode}), o.mode); }},
        {"rgb", "three switches R,G,B, each 0 or 1, such as 1,1,0",
         [](const S& v, O& o) { return Store(ParseBoxes(v), o.boxes); }},
        {"spread", "a whole number from 1 to 1000",
         [](const S& v, O& o) { return Store(ParseWhole(v, 1, 1000), o.spread); }},
        {"seed", "a whole number from 0 to 18446744073709551615",
         [](const S& v, O& o) { return Store(ParseWhole<std::uint64_t>(v, 0, UINT64_MAX), o.seed); }},
        {"colour-draws", "the line Copy location writes: s15=.../s30=.../rgb=R,G,B",
         [](const S& v, O& o) {
             // Read into a scratch state only to learn whether the line is acceptable. What is
             // kept is the text, which RenderColouring reads again and which the pixel options
             // line repeats.
             ColouringState probe;
             if (!ReadColourDraws(v, o.view.Nmax, probe))
                 return false;
             o.colourDraws = v;
             return true;
         }},
        {"size", "WIDTHxHEIGHT, each from 1 to 1000000, such as 1920x1080", ParseSize},
        {"threads", "a whole number from 0 to 256",
         [](const S& v, O& o) { return Store(ParseWhole(v, 0u, 256u), o.threads); }},
        {"compression", "a whole number from 0 to 9",
         [](const S& v, O& o) { return Store(ParseWhole(v, 0, 9), o.compression); }},
        {"depth", "8 or 16",
         [](const S& v, O& o) {
             // The range alone would let 9 to 15 through, so the two permitted depths are tested
             // again by value.
             const auto depth = ParseWhole(v, 8, 16);
             return depth && (*depth == 8 || *depth == 16) && Store(depth, o.depth);
         }},
        {"counts", "a file name", [](const S& v, O& o) { return Store(ParseFileName(v), o.counts); }},
        {"band", "K/N with N from 1 to 1000000 and K from 0 to N-1, such as 3/8", ParseBand},
        {"palette", "a file name", [](const S& v, O& o) { return Store(ParseFileName(v), o.paletteFile); }},
        {"samples", "a whole number from 1 to 16",
         [](const S& v, O& o) { return Store(ParseWhole(v, 1, 16), o.print.samples); }},
        {"palette-offset", "a number from -1000000 to 1000000, such as 0.5",
         [](const S& v, O& o) {
             // Records that the option was given, not what it holds, so that giving the default
             // value without --palette is still reported by CheckPrintColouring.
             o.paletteShiftGiven = true;
             return Store(ParseBounded(v, -1e6, 1e6), o.print.paletteOffset);
         }},
        {"palette-density", "a number above 0 and up to 1000000, such as 0.25",
         [](const S& v, O& o) {
             o.paletteShiftGiven = true;
             // ParseBounded includes its lower limit, so a density of 0 passes it and has to be
             // excluded separately.
             const auto density = ParseBounded(v, 0, 1e6);
             return density && *density > 0 && Store(density, o.print.paletteDensity);
         }},
    };
    return rules;
}

// The options a command takes: the names of its value rules (all of them
// when empty), and whether it has the render's switches besides -h, --help.
struct Grammar {
    std::vector<std::string_view> values;
    bool renderSwitches = true;
};

const Grammar RenderGrammar{{}, true};
// Stitching takes just these two values. Another render option, such as --size, gets the same
// "Unknown option" answer as a misspelt one.
const Grammar StitchGrammar{{"counts", "compression"}, false};

// Returns null both for a name that no rule has and for one that this grammar does not take;
// callers cannot tell the two apart.
const Rule* FindRule(const std::string& name, const Grammar& g)
{
    const bool taken = g.values.empty() || std::find(g.values.begin(), g.values.end(), name) != g.values.end();
    for (const Rule& rule : ValueRules())
        if (taken && name == rule.name)
            return &rule;
    return nullptr;
}

// What the command line holds, before any value is checked.
struct Words {
    // Repeated options are all kept here, each with its raw text. They are applied in this order,
    // which is what lets a later one override an earlier one.
    std::vector<std::pair<const Rule*, std::string>> values;  // in the order given
    std::vector<std::string> positional;
    bool help = false, version = false, quiet = false, progress = false, smooth = false, distance = false,
         histogram = false, adaptive = false;
};

// A switch's name; false for an unknown one.
bool SetSwitch(const std::string& name, Words& w, const Grammar& g)
{
    // Help is tested before the grammar, so every command has it; the other names are reached only
    // with render switches. Short and long names share this chain, so --q works like -q.
    bool* flag = name == "h" || name == "help"    ? &w.help
                 : !g.renderSwitches              ? nullptr
                 : name == "version"              ? &w.version
                 : name == "q" || name == "quiet" ? &w.quiet
                 : name == "progress"             ? &w.progress
                 : name == "smooth"               ? &w.smooth
                 : name == "distance"             ? &w.distance
                 : name == "histogram"            ? &w.histogram
                 : name == "adaptive"             ? &w.adaptive
                                                  : nullptr;
    if (flag != nullptr)
        *flag = true;
    return flag != nullptr;
}

// One --long option, its value taken from after '=' or from the next word.
std::optional<std::string> ReadLong(const std::vector<std::string>& args, std::size_t& i, Words& w, const Grammar& g)
{
    const std::string word = args[i].substr(2);
    // Only the first '=' splits the word, so a value may contain more of them:
    // --colour-draws=s15=... gives the name colour-draws and a value beginning with s15=. Without
    // any '=', substr up to npos takes the whole word as the name.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (const Rule* rule = FindRule(name, g)) {
        if (equals != std::string::npos)
            w.values.emplace_back(rule, word.substr(equals + 1));
        else if (i + 1 < args.size())
            w.values.emplace_back(rule, args[++i]);
        else
            return "Missing value after " + Quoted("--" + name) + ".";
        return std::nullopt;
    }
    if (equals == std::string::npos && SetSwitch(name, w, g))
        return std::nullopt;
    // With a '=' present, SetSwitch is called only to tell a known switch from an unknown name:
    // --quiet=1 is an unexpected value, --bogus=1 an unknown option. That it also sets the flag
    // does not matter, because either message ends the parse.
    return equals == std::string::npos || !SetSwitch(name, w, g)
               ? "Unknown option " + Quoted(name) + "."
               : "Unexpected value after " + Quoted("--" + name) + ".";
}

// -q, -h, or both as one word.
std::optional<std::string> ReadShort(const std::string& word, Words& w, const Grammar& g)
{
    // Starts after the dash and takes the letters one by one, so -qh sets both switches and -q5
    // fails at the 5. A positional word such as -1.5 is refused here as well unless it follows
    // "--".
    for (std::size_t k = 1; k < word.size(); ++k)
        if (!SetSwitch(std::string(1, word[k]), w, g) || (word[k] != 'q' && word[k] != 'h'))
            return "Unknown option " + Quoted(std::string(1, word[k])) + ".";
    return std::nullopt;
}

std::optional<std::string> ReadWords(const std::vector<std::string>& args, Words& w, const Grammar& g)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        std::optional<std::string> problem;
        // The tests depend on their order: a lone "-" is an output name and must not reach the
        // option branches, and an empty word has to be caught before its first character is read.
        if (optionsEnded || word == "-" || word.empty() || word[0] != '-')
            w.positional.push_back(word);
        else if (word == "--")
            optionsEnded = true;
        else if (word.starts_with("--"))
            problem = ReadLong(args, i, w, g);
        else
            problem = ReadShort(word, w, g);
        if (problem)
            return problem;
    }
    return std::nullopt;
}

// The view's window must stay finite: huge centres or half-widths would
// make its corner or steps overflow.
bool WindowIsFinite(const RenderOptions& o) noexcept
{
    // The steps depend on the picture's size as well as on the window, so this is meaningful only
    // once all the values have been applied.
    const PictureView v = RenderView(o);
    return std::isfinite(v.xmin) && std::isfinite(v.ymin) && std::isfinite(v.stepX) && std::isfinite(v.stepY);
}

bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // weakly_canonical accepts paths that do not exist yet, so out.png and ./out.png are found to
    // be the same file before either is written.
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, error), error);
    const fs::path pb = fs::weakly_canonical(fs::absolute(b, error), error);
    return error ? a == b : pa == pb;
}

// A band's part may have any name; its counts go into it.
std::optional<std::string> CheckBand(const RenderOptions& o)
{
    // Each band must get at least one row: 8 bands of a picture 5 rows high are refused.
    if (o.band->bands > o.height)
        return "--band " + std::to_string(o.band->band) + "/" + std::to_string(o.band->bands)
               + " asks for more bands than the picture has rows (" + std::to_string(o.height) + ")";
    // Without a seed RenderColouring falls back on ClockSeed, so bands rendered in separate runs
    // could not be relied on to draw alike.
    if (DrawsRandomColours(o.mode) && !o.seed && o.colourDraws.empty())
        return "--band with colour mode " + std::to_string(o.mode)
               + " needs --seed or --colour-draws, so that every band draws the same colours";
    return std::nullopt;
}

// A picture's type from OUTPUT's suffix, and --counts another file.
std::optional<std::string> CheckPictureOutput(RenderOptions& o)
{
    // The type is left as it was here, so later checks that look at o.type must first rule out
    // "-". There is no need to compare --counts either, since ParseFileName never accepts "-".
    if (o.output == "-")
        return std::nullopt;  // PNG on standard output
    const auto type = PictureTypeFor(o.output);
    if (!type)
        return "OUTPUT must end in .png, .bmp or .ppm, or be - for PNG on standard output (got " + Quoted(o.output)
               + ")";
    // Stored before the later checks of BMP size and 16-bit depth, which both read it.
    o.type = *type;
    if (!o.counts.empty() && SameFile(o.counts, o.output))
        return "--counts must name another file than OUTPUT (got " + Quoted(o.counts) + ")";
    return std::nullopt;
}

std::optional<std::string> CheckOutput(const std::vector<std::string>& positional, RenderOptions& o)
{
    if (positional.size() != 1)
        return std::string("give exactly one OUTPUT file; see zorvix-render --help");
    o.output = positional.front();
    // A band's output is not a picture, so neither its suffix nor the BMP limit applies. The
    // picture type stays unset on this path, and whoever reads it must test for a band first.
    if (o.band)
        return CheckBand(o);
    if (auto problem = CheckPictureOutput(o))
        return problem;
    if (o.output == "-")
        return std::nullopt;
    if (o.type == PictureType::Bmp && !FitsBmp(o.width, o.height))
        return "a BMP file holds less than 4 GiB, too little for " + std::to_string(o.width) + "x"
               + std::to_string(o.height) + "; write .png or .ppm instead";
    return std::nullopt;
}

std::optional<std::string> CheckCertified(const RenderOptions& o)
{
    // Dereferences both half sizes untested, so ApplyValues must have filled them in first. On
    // equal exponents the height is taken, which affects only the number quoted in the message,
    // since both then pass or fail together.
    const ExactDecimal& narrowest = o.exact.halfWidth->LeadingExponent() < o.exact.halfHeight->LeadingExponent()
                                        ? *o.exact.halfWidth
                                        : *o.exact.halfHeight;
    if (narrowest.LeadingExponent() < DeepestHalfExponent)
        return "certified counts take --half-width and --half-height down to 1e" + std::to_string(DeepestHalfExponent)
               + " (got " + narrowest.Canonical() + ")";
    return std::nullopt;
}

// auto is x87 while every pixel has a point of its own in 80-bit numbers.
std::optional<std::string> ChooseArithmetic(RenderOptions& o)
{
    const std::string beyond = "--centre, --half-width and --half-height put the view beyond the range of numbers";
    if (o.arithmetic == Arithmetic::X87) {
        // Has to come before the window test: reals out of the 80-bit range were stored as 0, and
        // a window built from those zeros could look finite.
        if (o.beyond80Bits)
            return "--arithmetic x87 cannot hold the reals given; --arithmetic certified can";
        return WindowIsFinite(o) ? std::nullopt : std::optional(beyond);
    }
    // Auto falls to certified counts for either of two reasons: a real that 80 bits cannot hold,
    // or pixels that would share a point. An infinite window with reals that do fit is an error,
    // not a reason to switch.
    if (o.arithmetic == Arithmetic::Auto && !o.beyond80Bits) {
        if (!WindowIsFinite(o))
            return beyond;
        o.certified = !EveryPixelItsOwnPoint(RenderView(o));
    } else {
        o.certified = true;
    }
    // The depth limit applies to certified counts alone, whether they were asked for or chosen by
    // auto.
    return o.certified ? CheckCertified(o) : std::nullopt;
}

// Applies the values in the order given, then fills in whatever was not given, and chooses the
// arithmetic last because that needs the final window and size. When it succeeds, every exact real
// is set, which CheckCertified and CertifiedOptionsText rely on.
std::optional<std::string> ApplyValues(const Words& w, RenderOptions& o)
{
    bool centreGiven = false;
    bool halfHeightGiven = false;
    for (const auto& [rule, value] : w.values) {  // the last one given wins
        if (!rule->apply(value, o))
            return "--" + std::string(rule->name) + " must be " + rule->allowed + " (got " + Quoted(value) + ")";
        centreGiven = centreGiven || std::string_view(rule->name) == "centre";
        halfHeightGiven = halfHeightGiven || std::string_view(rule->name) == "half-height";
    }
    // The default centre depends on the kind, which may come anywhere on the command line, so it
    // can be worked out only after the loop.
    if (!centreGiven) {
        o.view.Pxc = DefaultCentre(o.view.FractalKind);
        o.view.Pyc = 0;
        o.exact.centreRe = ExactDecimal::Of(o.view.Pxc);
        o.exact.centreIm = ExactDecimal::Of(0);
    }
    // The exact field is empty unless the option was given; the default width exists only in the
    // 80-bit view and is copied from there.
    if (!o.exact.halfWidth)
        o.exact.halfWidth = ExactDecimal::Of(o.view.dP);
    // A missing half-height follows the half-width: --half-width 2 alone gives 2 for both. The
    // exact value is copied as it is rather than made from dPy, which is 0 when the width lies
    // beyond the 80-bit range.
    if (!halfHeightGiven) {
        o.view.dPy = o.view.dP;
        o.exact.halfHeight = o.exact.halfWidth;
    }
    // StoreExactPoint sets both parts or neither, so testing the real part is enough.
    if (!o.exact.z0Re) {
        o.exact.z0Re = ExactDecimal::Of(o.view.Xo);
        o.exact.z0Im = ExactDecimal::Of(o.view.Yo);
    }
    return ChooseArithmetic(o);
}

// The colourings that read an orbit's end need the x87 kernel's; the
// palette is read here, so that a bad one stops the render before any file.
std::optional<std::string> CheckPrintColouring(RenderOptions& o)
{
    // Used only once ReadsOrbit has said yes. With both switches on, the message names --smooth.
    const char* orbitOption = o.print.smooth ? "--smooth" : "--distance";
    if (o.print.ReadsOrbit() && o.certified)
        return std::string(orbitOption)
               + " reads the 80-bit kernel's final z, which certified counts do not have; give --arithmetic x87 "
                 "or leave it out";
    if (o.print.distance && !HasComplexDerivative(o.view.FractalKind))
        return "--distance needs a formula with a derivative in z; --kind " + std::to_string(o.view.FractalKind)
               + " holds |z|";
    if (o.print.adaptive && o.print.samples < 2)
        return std::string("--adaptive adds points where colours differ; give --samples 2 or more");
    if (o.print.samples > 1 && o.certified)
        return std::string("--samples takes the 80-bit kernel's counts only; give --arithmetic x87");
    if (o.histogram && o.band)
        return std::string("--histogram needs the whole picture's counts, which one band does not have; leave out "
                           "--band or --histogram");
    // Bands and standard output are left out because no picture type has been set for them; a band
    // may still be 16 bits deep.
    if (o.depth == 16 && !o.band && o.output != "-" && !HoldsWideColours(o.type))
        return std::string("a BMP file holds 8 bits a component; write .png or .ppm for --depth 16");
    o.print.wide = o.depth == 16;
    if (o.histogram && o.certified)
        return std::string("--histogram takes the 80-bit kernel's counts only; give --arithmetic x87");
    // Without a palette file, the options that only act on a palette are refused instead of being
    // silently ignored.
    if (o.paletteFile.empty()) {
        if (o.histogram)
            return std::string("--histogram spreads a palette over the picture's counts; give --palette");
        return o.paletteShiftGiven ? std::optional<std::string>("--palette-offset and --palette-density need --palette")
                                   : std::nullopt;
    }
    // The file is read after the other checks, so a contradiction between options is reported
    // without touching the disk.
    PaletteRead palette = ReadPalette(o.paletteFile);
    if (!palette.error.empty())
        return palette.error;
    o.print.palette.emplace(std::move(palette.colours));
    return std::nullopt;
}

RenderCommand BadInput(const std::string& text)
{
    return {RenderCommand::Action::BadInput, {}, std::string(ProgramName) + ": " + text};
}

}  // namespace

// The name is given without dashes and looked up among the render's options, not the stitch
// command's.
bool TakesValue(const std::string& name)
{
    return FindRule(name, RenderGrammar) != nullptr;
}

// Help wins over version, and both win over bad values, since values are checked later: --help
// --size=0 shows the help. An unknown option still comes first, so --help --bogus is an error.
RenderCommand ParseRenderCommand(const std::vector<std::string>& arguments)
{
    Words words;
    if (auto problem = ReadWords(arguments, words, RenderGrammar))
        return BadInput(*problem + " See zorvix-render --help.");
    if (words.help)
        return {RenderCommand::Action::Help};
    if (words.version)
        return {RenderCommand::Action::Version};
    RenderCommand command{RenderCommand::Action::Render};
    // Set before the values are applied, so that --threads replaces it.
    command.options.threads = WorkerPool::DefaultThreads();
    command.options.quiet = words.quiet;
    command.options.progress = words.progress;
    if (words.quiet && words.progress)
        return BadInput("give --quiet or --progress, not both");
    if (auto problem = ApplyValues(words, command.options))
        return BadInput(*problem);
    // Tested on the finished options, so the order in which the two were given makes no
    // difference.
    if (command.options.seed && !command.options.colourDraws.empty())
        return BadInput("give --seed or --colour-draws, not both");
    if (auto problem = CheckOutput(words.positional, command.options))
        return BadInput(*problem);
    // These switches must be copied before CheckPrintColouring, which reads them to find
    // combinations that cannot work together.
    command.options.print.smooth = words.smooth;
    command.options.print.distance = words.distance;
    command.options.histogram = words.histogram;
    command.options.print.adaptive = words.adaptive;
    if (auto problem = CheckPrintColouring(command.options))
        return BadInput(*problem);
    return command;
}

StitchCommand ParseStitchCommand(const std::vector<std::string>& arguments)
{
    const auto bad = [](const std::string& text) {
        return StitchCommand{StitchCommand::Action::BadInput, {}, {}, std::string(ProgramName) + ": stitch: " + text};
    };
    Words words;
    if (auto problem = ReadWords(arguments, words, StitchGrammar))
        return bad(*problem + " See zorvix-render stitch --help.");
    if (words.help)
        return {StitchCommand::Action::Help};
    StitchCommand command{StitchCommand::Action::Stitch};
    // Fills in the render defaults too, though the stitch grammar lets only --counts and
    // --compression change anything.
    if (auto problem = ApplyValues(words, command.options))
        return bad(*problem);
    if (words.positional.size() < 2)
        return bad("give OUTPUT and at least one PART; see zorvix-render stitch --help");
    // The first name is the output and the rest are parts in the order given: out.png a b stitches
    // a and b into out.png.
    command.options.output = words.positional.front();
    command.parts.assign(words.positional.begin() + 1, words.positional.end());
    // Called directly, not through CheckOutput, which would refuse more than one file name.
    if (auto problem = CheckPictureOutput(command.options))
        return bad(*problem);
    return command;
}

PictureView RenderView(const RenderOptions& o) noexcept
{
    return PictureViewOf(o.view, o.width, o.height);
}

ColourSettings RenderColours(const RenderOptions& o) noexcept
{
    return {o.mode, o.spread, o.view.Nmax};
}

// Both draws take their numbers from the one generator, so swapping them or drawing once more in
// between would change the colours that a given seed produces.
ColouringState RenderColouring(std::int32_t nmax, std::uint64_t seed)
{
    ColouringState c;
    FillColourTables(c);
    EngineRandom random(seed);
    DrawShuffles(nmax, c, random);
    DrawRandomFactors(c, random);
    return c;
}

ColouringState RenderColouring(const RenderOptions& o)
{
    // A line of colour draws takes precedence over the seed. Without either, the seed comes from
    // ClockSeed.
    if (o.colourDraws.empty())
        return RenderColouring(o.view.Nmax, o.seed.value_or(ClockSeed()));
    ColouringState c;
    FillColourTables(c);
    [[maybe_unused]] const bool read = ReadColourDraws(o.colourDraws, o.view.Nmax, c);  // checked when parsed
    return c;
}

namespace {

// The random colours' source as the part files carry it.
std::string DrawsText(const RenderOptions& o)
{
    // A mode that draws no random colours writes none even when a seed was given, so parts
    // rendered with different seeds still carry the same text.
    if (!DrawsRandomColours(o.mode))
        return " seed=none";
    if (!o.colourDraws.empty())
        return " colour-draws=" + o.colourDraws;
    return " seed=" + (o.seed ? std::to_string(*o.seed) : std::string("none"));
}

// FNV-1a over the palette's colours, red, green and blue each.
std::uint64_t PaletteFingerprint(const std::vector<Colour>& colours) noexcept
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const Colour colour : colours)
        for (int shift = 0; shift < 24; shift += 8) {
            // Takes the lowest byte first: 0x332211 feeds in 0x11, 0x22 and 0x33. The top byte is
            // ignored, and the multiplication wraps at 64 bits by design. Another byte order would
            // give the same palette another fingerprint.
            hash ^= (colour >> shift) & 0xFF;
            hash *= 1099511628211ULL;
        }
    return hash;
}

}  // namespace

// The exact reals and the arithmetic, for certified counts: the part files
// of such a picture carry them as written.
std::string CertifiedOptionsText(const RenderOptions& o)
{
    // The exact reals are dereferenced without a test, so the options must have been through
    // ApplyValues.
    const ExactReals& e = o.exact;
    std::string line =
        "kind=" + std::to_string(o.view.FractalKind) + " arithmetic=certified centre=" + e.centreRe->Canonical() + ","
        + e.centreIm->Canonical() + " half-width=" + e.halfWidth->Canonical() + " half-height="
        + e.halfHeight->Canonical() + " nmax=" + std::to_string(o.view.Nmax) + " z0=" + e.z0Re->Canonical() + ","
        + e.z0Im->Canonical() + " mode=" + std::to_string(o.mode) + " rgb=" + (o.boxes.red ? "1," : "0,")
        + (o.boxes.green ? "1," : "0,") + (o.boxes.blue ? "1" : "0") + " spread=" + std::to_string(o.spread);
    return line + DrawsText(o);
}

namespace {

// The print colourings, when any is on: nothing otherwise, so that the parts
// of pictures without them carry the very line they always did.
std::string PrintOptionsText(const RenderOptions& o)
{
    const PrintColouring& p = o.print;
    std::string line = std::string(p.smooth ? " smooth=1" : "") + (p.distance ? " distance=1" : "")
                       + (o.depth == 16 ? " depth=16" : "");
    // adaptive is written only beside samples, as it has no meaning with a single sample.
    if (p.samples > 1)
        line += " samples=" + std::to_string(p.samples) + (p.adaptive ? " adaptive=1" : "");
    if (p.palette) {
        // Large enough for the longest case: a 20-digit count, 16 hash digits and two doubles in
        // %a form, about 110 characters with the labels. %a writes a double in hexadecimal without
        // rounding, so different offsets cannot look alike.
        char text[160];
        std::snprintf(text, sizeof text, " palette=%zu:%016llx offset=%a density=%a", p.palette->Colours().size(),
                      static_cast<unsigned long long>(PaletteFingerprint(p.palette->Colours())), p.paletteOffset,
                      p.paletteDensity);
        line += text;
    }
    return line;
}

}  // namespace

// Describes what decides the pixels' colours. Size, band, threads and compression are not in the
// line, so bands of one picture get the same text. The order and spelling of the keys matter to
// whoever compares such lines.
std::string PixelOptionsText(const RenderOptions& o)
{
    if (o.certified)
        return CertifiedOptionsText(o) + PrintOptionsText(o);
    const View& s = o.view;
    const auto exact = [](Extended v) {
        char text[64];
        // %La writes the value in hexadecimal without rounding, so two centres that differ in the
        // last bit give different lines, which a short decimal form could hide.
        std::snprintf(text, sizeof text, "%La", v);
        return std::string(text);
    };
    std::string line = "kind=" + std::to_string(s.FractalKind) + " centre=" + exact(s.Pxc) + "," + exact(s.Pyc)
                       + " half-width=" + exact(s.dP) + " half-height=" + exact(s.dPy)
                       + " nmax=" + std::to_string(s.Nmax) + " z0=" + exact(s.Xo) + "," + exact(s.Yo) + " mode="
                       + std::to_string(o.mode) + " rgb=" + (o.boxes.red ? "1," : "0,") + (o.boxes.green ? "1," : "0,")
                       + (o.boxes.blue ? "1" : "0") + " spread=" + std::to_string(o.spread);
    return line + DrawsText(o) + PrintOptionsText(o);
}

std::string VersionText()
{
    // The two literals are joined at compile time, so a ZORVIX_VERSION set from outside must be a
    // quoted string.
    return "Zorvix " ZORVIX_VERSION;
}

}  // namespace zorvix
