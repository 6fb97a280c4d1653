// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/movie_options.h"

#include <charconv>
#include <cstring>

#include "colouring/colour_modes.h"
#include "picture/quote.h"

namespace zorvix {
namespace {

// Turns the words after "movie" into a MovieCommand that holds one fully parsed still for each
// frame of the range. ReadMovieWords sorts the words into the movie's own and the still's,
// ReadMovieValues fixes the frame count, rate and range, ReadEnds has the still's parser check the
// two ends of the zoom, and ReadFrames works out the half sizes in between and parses each frame.
// These steps return the problem as text, with no value for success, and ParseMovieCommand stops
// at the first one. ReadFrames comes last because it needs the range, the ends and the output
// pattern.
constexpr const char* PatternRule =
    "OUTPUT must be - or a .y4m name for one stream, or a name with one %d (flags from -0+ and a width allowed, %% "
    "for a percent sign) that ends in .png, .bmp or .ppm, such as frames/f-%06d.png";

// Hands back nullopt so that ParseFramePattern can set the message and fail in one return
// statement.
std::nullopt_t PatternProblem(const std::string& text, std::string* error)
{
    *error = std::string(PatternRule) + " (got " + Quoted(text) + ")";
    return std::nullopt;
}

// The flags and width after '%' up to the 'd' at `k`; false where they are not.
bool ReadConversion(const std::string& text, std::size_t& k, FramePattern& p)
{
    // The test for '\0' is needed because strchr also finds the terminator of its set, so a NUL in
    // the text would pass as a flag.
    for (; k < text.size() && text[k] != '\0' && std::strchr("-0+ ", text[k]) != nullptr; ++k) {
        p.leftAlign = p.leftAlign || text[k] == '-';
        p.zeroPad = p.zeroPad || text[k] == '0';
        p.plus = p.plus || text[k] == '+';
        p.space = p.space || text[k] == ' ';
    }
    constexpr int MaxWidth = 64;
    // A leading 0 has already gone as a flag, so %06d arrives here with just the 6. The limit is
    // checked after each digit, so the width is at most 64 before it is multiplied and cannot
    // overflow: 649 is the largest value ever held.
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        p.width = p.width * 10 + (text[k] - '0');
        if (p.width > MaxWidth)
            return false;
    }
    // `k` stays on the 'd' itself; the loop in ParseFramePattern steps past it.
    return k < text.size() && text[k] == 'd';
}

// The whole text must be the number. from_chars takes no leading space or '+', reports a value too
// large for T through `ec`, and stops at the first foreign character, so "25x" fails because `ptr`
// is short of `end`.
template <typename T>
std::optional<T> WholeNumber(const std::string& text, T min, T max)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}

// What the movie's own options hold, and the still's options as given,
// without their half sizes, which each frame has its own of.
struct MovieWords {
    std::vector<std::string> still;
    std::vector<std::string> positional;
    // Kept as text until ReadMovieValues and ReadEnds run. Unset means not given, while "--fps="
    // stores an empty string, which is then refused as a number.
    std::optional<std::string> halfWidth, halfHeight, zoomFrom, frames, fps, frameRange;
    bool list = false;
};

// Points into `w`, so the result is good only while `w` lives; null means that the name is not one
// of the movie's own valued options.
std::optional<std::string>* OwnValue(const std::string& name, MovieWords& w)
{
    return name == "half-width"    ? &w.halfWidth
           : name == "half-height" ? &w.halfHeight
           : name == "zoom-from"   ? &w.zoomFrom
           : name == "frames"      ? &w.frames
           : name == "fps"         ? &w.fps
           : name == "frame-range" ? &w.frameRange
                                   : nullptr;
}

// One --long word (and its value) to the movie or to the still.
std::optional<std::string> ReadLong(const std::vector<std::string>& args, std::size_t& i, MovieWords& w)
{
    const std::string& word = args[i];
    const std::size_t equals = word.find('=');
    // For "--fps=25" the '=' is at 5, so three characters from position 2 give "fps"; without '='
    // the rest of the word is the name.
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (name == "list" && equals == std::string::npos) {
        w.list = true;
        return std::nullopt;
    }
    if (name == "band")
        return std::string("a movie's pieces of work are ranges of frames: give --frame-range, not --band");
    if (name == "counts")
        return std::string("a movie writes no counts files; leave out --counts");
    std::optional<std::string>* own = OwnValue(name, w);
    // TakesValue matters for the still's options too: a value left behind here would be read by
    // ReadMovieWords as an OUTPUT.
    if (own == nullptr && !TakesValue(name)) {
        w.still.push_back(word);  // a switch, or unknown: the still's rules say which
        return std::nullopt;
    }
    // The value is the part after '=' or else the next word, whatever that begins with. Advancing
    // `i`, which is the caller's own index, keeps that word from being read again.
    std::string value;
    if (equals != std::string::npos)
        value = word.substr(equals + 1);
    else if (i + 1 < args.size())
        value = args[++i];
    else
        return "Missing value after " + Quoted("--" + name) + ". See zorvix-render movie --help.";
    if (own != nullptr) {
        *own = value;  // the last one given wins
    } else {
        // Both spellings reach the still as two words, so --name=value and --name value look the
        // same from here on.
        w.still.push_back("--" + name);
        w.still.push_back(value);
    }
    return std::nullopt;
}

std::optional<std::string> ReadMovieWords(const std::vector<std::string>& args, MovieWords& w)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A lone "-" names standard output, so it counts as positional although it starts with a
        // dash. Words with a single dash go to the still unread, and only the "--" forms need
        // sorting.
        if (optionsEnded || word == "-" || word.empty() || word[0] != '-')
            w.positional.push_back(word);
        else if (word == "--")
            optionsEnded = true;
        else if (!word.starts_with("--"))
            w.still.push_back(word);
        else if (auto problem = ReadLong(args, i, w))
            return problem;
    }
    return std::nullopt;
}

bool EndsWithY4m(const std::string& name)
{
    // A shorter name would make the subtraction below wrap around.
    if (name.size() < 4)
        return false;
    std::string suffix = name.substr(name.size() - 4);
    // Only ASCII letters are folded, independent of the locale, so "ZOOM.Y4M" is a stream as well.
    for (char& ch : suffix)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return suffix == ".y4m";
}

std::optional<std::string> ReadOutput(const MovieWords& w, MovieCommand& m)
{
    // Only --list may go without an OUTPUT, as it draws nothing; the command is then treated as a
    // stream to "-", and no frame needs a file name.
    if (w.positional.size() > 1 || (w.positional.empty() && !w.list))
        return std::string("give exactly one OUTPUT; see zorvix-render movie --help");
    if (w.positional.empty()) {
        m.output = "-";
        m.stream = true;
        return std::nullopt;
    }
    m.output = w.positional.front();
    m.stream = m.output == "-" || EndsWithY4m(m.output);
    std::string error;
    if (m.stream) {
        // Any '%' is refused in a stream's name, even "%%", because such a name is used as it
        // stands and never goes through ParseFramePattern.
        if (m.output.find('%') != std::string::npos)
            return "a .y4m OUTPUT is one stream of every frame, so it takes no %d (got " + Quoted(m.output) + ")";
        return std::nullopt;
    }
    auto pattern = ParseFramePattern(m.output, &error);
    if (!pattern)
        return error;
    m.pattern = *pattern;
    return std::nullopt;
}

std::optional<std::string> ReadRate(const std::string& text, MovieCommand& m)
{
    const std::size_t slash = text.find('/');
    // Without a slash, substr(0, npos) is the whole text, so "25" becomes 25/1. "30000/1001" gives
    // both parts, and "30/" fails on its empty denominator.
    const auto numerator = WholeNumber<std::uint32_t>(text.substr(0, slash), 1, 1000000);
    const auto denominator = slash == std::string::npos
                                 ? std::optional<std::uint32_t>(1)
                                 : WholeNumber<std::uint32_t>(text.substr(slash + 1), 1, 1000000);
    if (!numerator || !denominator)
        return "--fps must be a whole number from 1 to 1000000, or N/D such as 30000/1001 (got " + Quoted(text) + ")";
    m.rateNumerator = *numerator;
    m.rateDenominator = *denominator;
    return std::nullopt;
}

std::optional<std::string> ReadRange(const std::string& text, MovieCommand& m)
{
    const std::size_t dash = text.find('-');
    // Needs m.frames to be set already. With 100 frames, "10-19" gives first 10 and last 19; "-5"
    // fails because nothing stands before its dash.
    const auto first =
        dash == std::string::npos ? std::nullopt : WholeNumber<std::int32_t>(text.substr(0, dash), 0, m.frames - 1);
    // The lower bound is `first`, which refuses "19-10". A bad first number leaves `last` empty
    // too, so one check covers both.
    const auto last = first ? WholeNumber<std::int32_t>(text.substr(dash + 1), *first, m.frames - 1) : std::nullopt;
    if (!last)
        return "--frame-range must be A-B with 0 <= A <= B <= " + std::to_string(m.frames - 1) + ", frames of --frames "
               + std::to_string(m.frames) + " (got " + Quoted(text) + ")";
    m.first = *first;
    m.last = *last;
    return std::nullopt;
}

std::optional<std::string> ReadMovieValues(const MovieWords& w, MovieCommand& m)
{
    if (w.frames) {
        const auto frames = WholeNumber<std::int32_t>(*w.frames, 1, 1000000);
        if (!frames)
            return "--frames must be a whole number from 1 to 1000000 (got " + Quoted(*w.frames) + ")";
        m.frames = *frames;
    }
    // The whole movie is the range unless ReadRange narrows it below. This has to follow --frames,
    // and as the count given there is at least 1, the last frame is never below 0.
    m.last = m.frames - 1;
    if (w.fps)
        if (auto problem = ReadRate(*w.fps, m))
            return problem;
    if (w.frameRange)
        return ReadRange(*w.frameRange, m);
    return std::nullopt;
}

MovieCommand Refused(const std::string& text)
{
    // Starts from a fresh command, so frames already gathered before the problem are not passed on
    // with the error.
    MovieCommand m;
    m.error = std::string(ProgramName) + ": movie: " + text;
    return m;
}

// The still's complaint without the program's name, which the movie's line puts first.
std::string StillComplaint(const std::string& error)
{
    const std::string prefix = std::string(ProgramName) + ": ";
    return error.starts_with(prefix) ? error.substr(prefix.size()) : error;
}

// The decimal of `digits` significant digits nearest to a positive `value`.
ExactDecimal NearestDigits(const MpReal& value, int digits)
{
    mpfr_exp_t exponent = 0;
    // MPFR returns bare digits with the point implied before the first one: 1.5 comes back as
    // "15000..." with exponent 1, hence the "0." put in front. A negative value would place its
    // minus sign after that "0.".
    char* text = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(digits), value.get(), MPFR_RNDN);
    const std::string decimal = "0." + std::string(text) + "e" + std::to_string(exponent);
    // The string is MPFR's own allocation and has to go back through its own function, after the
    // copy above is made.
    mpfr_free_str(text);
    return *ExactDecimal::Parse(decimal);
}

// 256 bits are about 77 decimal digits, well above the 20 kept. The spare digits absorb the
// rounding of log and exp, whose effect grows with the depth of the zoom.
constexpr mpfr_prec_t HalfWidthBits = 256;
constexpr int HalfWidthDigits = 20;

// Frame f's half-height: its half-width times hh / hw, to 20 digits.
ExactDecimal FrameHalfHeight(const ExactDecimal& hwf, const ExactDecimal& hw, const ExactDecimal& hh)
{
    MpRational q, a, b;
    hwf.ToRational(q.get());
    hh.ToRational(a.get());
    hw.ToRational(b.get());
    // Product and quotient are exact rationals, so rounding starts only at the conversion below.
    // With hwf 1.5, hh 1 and hw 2 the result is 0.75. `hw` must not be zero.
    mpq_mul(q.get(), q.get(), a.get());
    mpq_div(q.get(), q.get(), b.get());
    MpReal value(HalfWidthBits);
    mpfr_set_q(value.get(), q.get(), MPFR_RNDN);
    return NearestDigits(value, HalfWidthDigits);
}

// The half sizes of the first and the last frame, from the still's rules.
struct Ends {
    // `hw0` belongs to frame 0 and `hw` to the last frame of the whole movie, not of
    // --frame-range.
    ExactDecimal hw0, hw;
    std::optional<ExactDecimal> hh;  // given: the frames keep hh / hw
};

// `words` is a copy, so the same still words serve every frame.
std::vector<std::string> WithHalfSizes(std::vector<std::string> words, const std::string& hw,
                                       const std::optional<std::string>& hh)
{
    words.insert(words.end(), {"--half-width", hw});
    if (hh)
        words.insert(words.end(), {"--half-height", *hh});
    return words;
}

}  // namespace

std::optional<FramePattern> ParseFramePattern(const std::string& text, std::string* error)
{
    FramePattern p;
    bool converted = false;
    // Literal text goes to the prefix until the conversion is read, then to the suffix.
    // "f-%03d%%.png" gives prefix "f-", width 3 with zeros and suffix "%.png", so frame 7 is
    // "f-007%.png".
    std::string* literal = &p.prefix;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *literal += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '%') {
            *literal += '%';
            // Skips the second '%', which would otherwise start a conversion.
            ++i;
        } else if (converted || !ReadConversion(text, ++i, p)) {
            return PatternProblem(text, error);
        } else {
            converted = true;
            literal = &p.suffix;
        }
    }
    // The type is looked up from a finished file name, with frame 0 standing for all, so the
    // ending is judged as it will appear on disk.
    if (!converted || !PictureTypeFor(FrameFileName(p, 0)))
        return PatternProblem(text, error);
    return p;
}

std::string FrameFileName(const FramePattern& p, std::int64_t frame)
{
    // Follows printf: '+' wins over a space, and below '-' wins over '0'.
    const std::string sign = frame < 0 ? "-" : p.plus ? "+" : p.space ? " " : "";
    const std::string digits = std::to_string(frame < 0 ? -frame : frame);
    const std::size_t length = sign.size() + digits.size();
    // Compared before subtracting, since the unsigned difference would wrap for a number longer
    // than the width. Width 6 with '+' and '0' for frame 42 has length 3 and pad 3, giving
    // "+00042".
    const std::size_t pad = static_cast<std::size_t>(p.width) > length ? p.width - length : 0;
    std::string number;
    if (p.leftAlign)
        number = sign + digits + std::string(pad, ' ');
    else if (p.zeroPad)
        number = sign + std::string(pad, '0') + digits;
    else
        number = std::string(pad, ' ') + sign + digits;
    return p.prefix + number + p.suffix;
}

// Computes hw0 * (hw / hw0)^(frame / (frames - 1)) from the two ends alone, never from the frame
// before, so a partial --frame-range gets the same sizes as a full run.
ExactDecimal FrameHalfWidth(const ExactDecimal& hw0, const ExactDecimal& hw, std::int32_t frame, std::int32_t frames)
{
    // Both ends come back as given, without rounding to 20 digits. Testing the last frame first
    // makes a movie of one frame use `hw`, and it also keeps the division by frames - 1 below from
    // ever being by zero.
    if (frame == frames - 1)
        return hw;
    if (frame == 0)
        return hw0;
    MpRational ratio, from;
    hw.ToRational(ratio.get());
    hw0.ToRational(from.get());
    mpq_div(ratio.get(), ratio.get(), from.get());
    MpReal value(HalfWidthBits), start(HalfWidthBits);
    mpfr_set_q(value.get(), ratio.get(), MPFR_RNDN);
    mpfr_set_q(start.get(), from.get(), MPFR_RNDN);
    // From 1.5 to 0.015 in 3 frames, frame 1 has ratio 0.01: its log, about -4.605, is halved to
    // -2.303, exp gives 0.1, and times 1.5 the half-width is 0.15.
    mpfr_log(value.get(), value.get(), MPFR_RNDN);
    mpfr_mul_si(value.get(), value.get(), frame, MPFR_RNDN);
    mpfr_div_si(value.get(), value.get(), frames - 1, MPFR_RNDN);
    mpfr_exp(value.get(), value.get(), MPFR_RNDN);
    mpfr_mul(value.get(), value.get(), start.get(), MPFR_RNDN);
    return NearestDigits(value, HalfWidthDigits);
}

std::string ScientificText(const ExactDecimal& value)
{
    const std::string& canonical = value.Canonical();  // [-]DIGITSeEXPONENT
    const std::size_t sign = value.Negative() ? 1 : 0;
    const std::size_t e = canonical.find('e');
    const std::string digits = canonical.substr(sign, e - sign);
    // The power of ten of the first digit: "125e-5" has three digits, so -5 + 3 - 1 = -3 and the
    // text is "1.25e-3", while "15e-1" comes to 0 and is written as plain "1.5".
    const long long lead = std::stoll(canonical.substr(e + 1)) + static_cast<long long>(digits.size()) - 1;
    std::string text = canonical.substr(0, sign) + digits.substr(0, 1);
    if (digits.size() > 1)
        text += "." + digits.substr(1);
    return lead == 0 ? text : text + "e" + std::to_string(lead);
}

std::string ShellWord(const std::string& word)
{
    // An empty word is not plain: it has to be printed as '' or the shell would drop it from the
    // line.
    const bool plain = !word.empty()
                       && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                 "0123456789_./,:=+-@%")
                              == std::string::npos;
    if (plain)
        return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
    // opens them again: it's becomes 'it'\''s'.
    for (const char ch : word)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

namespace {

// The still of the last frame's options: its half sizes, and whether the
// still's rules take them at all.
std::optional<std::string> ReadEnds(const MovieWords& w, const std::string& probeOutput, MovieCommand& m,
                                    std::optional<Ends>& ends)
{
    // The half sizes given on the command line are those of the last frame, so the still's parser
    // checks them here together with the other still options.
    std::vector<std::string> last = w.still;
    if (w.halfWidth)
        last.insert(last.end(), {"--half-width", *w.halfWidth});
    if (w.halfHeight)
        last.insert(last.end(), {"--half-height", *w.halfHeight});
    last.push_back(probeOutput);
    const RenderCommand still = ParseRenderCommand(last);
    // Help and version reach the still's parser as ordinary switches. `ends` stays empty for them,
    // which tells ParseMovieCommand to stop there.
    if (still.action == RenderCommand::Action::Help || still.action == RenderCommand::Action::Version) {
        m.action =
            still.action == RenderCommand::Action::Help ? MovieCommand::Action::Help : MovieCommand::Action::Version;
        return std::nullopt;
    }
    if (still.action != RenderCommand::Action::Render)
        return StillComplaint(still.error);
    const RenderOptions& o = still.options;
    if (DrawsRandomColours(o.mode) && !o.seed && o.colourDraws.empty())
        return "colour mode " + std::to_string(o.mode)
               + " draws its colours at random: a movie needs --seed or --colour-draws, so that every frame draws "
                 "the same";
    std::optional<ExactDecimal> hw0;
    if (w.zoomFrom) {
        hw0 = ExactDecimal::Parse(*w.zoomFrom);
        // Zero or a negative start has to be stopped here, as FrameHalfWidth divides by it and
        // takes a logarithm of the ratio.
        if (!hw0 || hw0->Negative() || hw0->IsZero())
            return "--zoom-from must be a positive number such as 1.5 (got " + Quoted(*w.zoomFrom) + ")";
    } else {
        // Without --zoom-from the zoom starts at the half-width the still's parser arrives at when
        // no half sizes are given.
        std::vector<std::string> first = w.still;
        first.push_back(probeOutput);
        const RenderCommand start = ParseRenderCommand(first);
        if (start.action != RenderCommand::Action::Render)
            return StillComplaint(start.error);
        hw0 = start.options.exact.halfWidth;
    }
    // The half-height is kept only when it was given; otherwise no frame gets a --half-height and
    // the still's own rules decide it.
    ends =
        Ends{*hw0, *o.exact.halfWidth, w.halfHeight ? std::optional<ExactDecimal>(*o.exact.halfHeight) : std::nullopt};
    return std::nullopt;
}

// Every frame of the range parsed as the still it is, before anything is drawn.
std::optional<std::string> ReadFrames(const MovieWords& w, const Ends& ends, MovieCommand& m)
{
    // 134217728 pixels: a frame of 16384x8192 is exactly at the limit and still accepted.
    constexpr long long MaxStreamPixels = 1LL << 27;
    for (std::int32_t f = m.first; f <= m.last; ++f) {
        const ExactDecimal hwf = FrameHalfWidth(ends.hw0, ends.hw, f, m.frames);
        std::optional<std::string> hhf;
        // The last frame takes the given half-height itself, not one recomputed and rounded to 20
        // digits.
        if (ends.hh)
            hhf = ScientificText(f == m.frames - 1 ? *ends.hh : FrameHalfHeight(hwf, ends.hw, *ends.hh));
        std::vector<std::string> arguments = WithHalfSizes(w.still, ScientificText(hwf), hhf);
        // The output goes into a second list because `arguments` is what --list prints, and that
        // has no OUTPUT in it.
        std::vector<std::string> withOutput = arguments;
        withOutput.push_back(m.stream ? std::string("-") : FrameFileName(m.pattern, f));
        RenderCommand still = ParseRenderCommand(withOutput);
        if (still.action != RenderCommand::Action::Render)
            return "frame " + std::to_string(f) + " (--half-width " + ScientificText(hwf)
                   + "): " + StillComplaint(still.error);
        const RenderOptions& o = still.options;
        // This limit and the next hold only for drawing. A --list without OUTPUT also counts as a
        // stream, and its frames may well be meant for files.
        if (m.stream && m.action == MovieCommand::Action::Draw && o.depth == 16)
            return std::string("a YUV4MPEG2 stream holds 8 bits a component; for --depth 16 write PNG or PPM frames "
                               "(an OUTPUT with %d)");
        // Widened before multiplying, so the product is not computed in a narrower type.
        if (m.stream && m.action == MovieCommand::Action::Draw
            && static_cast<long long>(o.width) * o.height > MaxStreamPixels)
            return "a YUV4MPEG2 stream holds a frame in memory: at most " + std::to_string(MaxStreamPixels)
                   + " pixels a frame (got " + std::to_string(o.width) + "x" + std::to_string(o.height) + ")";
        // Both vectors grow together, and entry i is frame m.first + i; drawing and listing count
        // on that. The options are moved out only now, after the last use of `o`.
        m.frameArguments.push_back(std::move(arguments));
        m.frameOptions.push_back(std::move(still.options));
    }
    return std::nullopt;
}

}  // namespace

MovieCommand ParseMovieCommand(const std::vector<std::string>& arguments)
{
    MovieWords words;
    if (auto problem = ReadMovieWords(arguments, words))
        return Refused(*problem);
    MovieCommand m;
    m.action = words.list ? MovieCommand::Action::List : MovieCommand::Action::Draw;
    std::optional<Ends> ends;
    if (auto problem = ReadMovieValues(words, m))
        return Refused(*problem);
    // "-" stands in for the output, so the still's options are checked, and help or version
    // answered, before an OUTPUT is asked for.
    if (auto problem = ReadEnds(words, "-", m, ends))
        return Refused(*problem);
    if (!ends)
        return m;  // help or version
    if (auto problem = ReadOutput(words, m))
        return Refused(*problem);
    if (auto problem = ReadFrames(words, *ends, m))
        return Refused(*problem);
    return m;
}

}  // namespace zorvix
