/*
 * Turns the arguments of the render command into checked RenderOptions, and those options into the
 * states a render starts from. ValueRules builds a table of the options that take a value;
 * ParseRenderCommand registers them with the parser, ApplyValues applies those that were given,
 * and CheckOutput then settles the output file. The small parsers return an empty optional on
 * failure, whereas ApplyValues and CheckOutput return the complaint and are empty on success.
 * RenderState serves both the range check here and the drawing itself.
 */
#include "app/render_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include "colouring/shuffles.h"
#include "engine/formulas.h"
#include "render/big_picture.h"

#ifndef ZORVIX_VERSION
// Must be a string literal, because VersionText joins it to the name by literal concatenation.
#define ZORVIX_VERSION "4.0"
#endif

namespace zorvix {
namespace {

// Reals are read exactly into the extended format, in the C notation
// whatever the locale: from_chars rounds correctly and knows no locale.
std::optional<Extended> ParseReal(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* end = bytes.constData() + bytes.size();
    Extended value = 0;
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    // The whole text must be used up, so 1.5x fails at the x. from_chars also reads "inf" and
    // "nan", which the last test refuses.
    if (bytes.isEmpty() || ec != std::errc{} || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// T comes from the limits given, not from the field that will hold the value. With unsigned
// limits, as for --threads, from_chars refuses a minus sign, so -1 is an error and does not wrap
// to a huge number. A number too large for T fails through ec before the range is looked at.
template <typename T>
std::optional<T> ParseWhole(const QString& text, T min, T max)
{
    const QByteArray bytes = text.toLatin1();
    const char* end = bytes.constData() + bytes.size();
    T value{};
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || ec != std::errc{} || ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}

// Exactly two parts around one separator, both present.
std::optional<std::pair<QString, QString>> SplitPair(const QString& text, QChar separator)
{
    // split keeps empty parts, so "5," gives two; the number parsers that get the parts refuse the
    // empty one.
    const QStringList parts = text.split(separator);
    if (parts.size() != 2)
        return std::nullopt;
    return std::pair{parts[0], parts[1]};
}

std::optional<PlanePoint> ParsePoint(const QString& text)
{
    const auto parts = SplitPair(text, QLatin1Char(','));
    if (!parts)
        return std::nullopt;
    const auto re = ParseReal(parts->first);
    const auto im = ParseReal(parts->second);
    if (!re || !im)
        return std::nullopt;
    return PlanePoint{*re, *im};
}

// Zero is refused along with negative numbers, as the view needs an extent.
std::optional<Extended> ParseHalf(const QString& text)
{
    const auto half = ParseReal(text);
    return half && *half > 0 ? half : std::nullopt;
}

// The order is that of the --rgb text: 1,1,0 gives true, true, false. Fewer or more than three
// parts, or a digit other than 0 and 1, give no value.
std::optional<PaletteSwitches> ParseBoxes(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return std::nullopt;
    bool on[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto bit = ParseWhole(parts[i], 0, 1);
        if (!bit)
            return std::nullopt;
        on[i] = *bit == 1;
    }
    return PaletteSwitches{on[0], on[1], on[2]};
}

// Standard output carries the picture, if anything.
std::optional<QString> ParseFileName(const QString& text)
{
    return text.isEmpty() || text == QLatin1String("-") ? std::nullopt : std::optional(text);
}

bool ParseSize(const QString& text, RenderOptions& o)
{
    // Lower case first, so that 1920X1080 works as well as 1920x1080.
    const auto parts = SplitPair(text.toLower(), QLatin1Char('x'));
    if (!parts)
        return false;
    const auto w = ParseWhole(parts->first, 1, MaxPictureSide);
    const auto h = ParseWhole(parts->second, 1, MaxPictureSide);
    if (!w || !h)
        return false;
    // Written only once both sides are valid, so a bad size leaves the options as they were.
    o.width = *w;
    o.height = *h;
    return true;
}

// Stores a parsed value; false when there is none.
template <typename T, typename U>
bool Store(const std::optional<T>& parsed, U& field)
{
    if (!parsed)
        return false;
    // The cast can narrow, as from int to the 8-bit kind, so the range given to the parser must
    // fit the field. An optional field becomes set by this assignment.
    field = static_cast<U>(*parsed);
    return true;
}

// One option that takes a value: how the parser knows it, what the complaint says, and how its
// text reaches the options. apply returns false when the text is not acceptable.
struct Rule {
    QCommandLineOption option;
    const char* allowed;  // completes "--name must be ..."
    std::function<bool(const QString&, RenderOptions&)> apply;
};

// Each range stands twice, in the text shown to the user and in the call that enforces it, so
// change both together. Each rule writes fields of its own, so their order does not matter.
// Switches without a value are added in ParseRenderCommand instead.
std::vector<Rule> ValueRules()
{
    using O = RenderOptions;
    const auto opt = [](const char* name, const char* value, const char* about) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(about), QString::fromLatin1(value));
    };
    return {
        {opt("kind", "K", "formula"), "a whole number from 2 to 10",
         [](const QString& v, O& o) { return Store(ParseWhole(v, 2, 10), o.kind); }},
        {opt("centre", "RE,IM", "centre"), "two numbers RE,IM such as -0.75,0",
         [](const QString& v, O& o) { return Store(ParsePoint(v), o.centre); }},
        {opt("half-width", "DP", "half-width"), "a positive number such as 1.5",
         [](const QString& v, O& o) { return Store(ParseHalf(v), o.halfWidth); }},
        {opt("half-height", "DPY", "half-height"), "a positive number such as 1.5",
         [](const QString& v, O& o) { return Store(ParseHalf(v), o.halfHeight); }},
        {opt("nmax", "N", "iteration limit"), "a whole number from 100 to 100000",
         [](const QString& v, O& o) { return Store(ParseWhole(v, 100, 100000), o.nmax); }},
        {opt("z0", "RE,IM", "start value"), "two numbers RE,IM such as 0.25,-0.1",
         [](const QString& v, O& o) { return Store(ParsePoint(v), o.z0); }},
        {opt("mode", "M", "colour mode"), "a whole number from 1 to 13",
         [](const QString& v, O& o) { return Store(ParseWhole(v, 1, 13), o.mode); }},
        {opt("rgb", "R,G,B", "colour boxes"), "three switches R,G,B, each 0 or 1, such as 1,1,0",
         [](const QString& v, O& o) { return Store(ParseBoxes(v), o.boxes); }},
        {opt("spread", "S", "colour spread"), "a whole number from 1 to 1000",
         [](const QString& v, O& o) { return Store(ParseWhole(v, 1, 1000), o.spread); }},
        {opt("seed", "N", "random seed"), "a whole number from 0 to 18446744073709551615",
         [](const QString& v, O& o) { return Store(ParseWhole<std::uint64_t>(v, 0, UINT64_MAX), o.seed); }},
        {opt("size", "WxH", "picture size"), "WIDTHxHEIGHT, each from 1 to 16384, such as 1920x1080", ParseSize},
        {opt("threads", "N", "worker threads"), "a whole number from 0 to 256",
         [](const QString& v, O& o) { return Store(ParseWhole(v, 0u, 256u), o.threads); }},
        {opt("counts", "FILE", "counts file"), "a file name",
         [](const QString& v, O& o) { return Store(ParseFileName(v), o.counts); }},
    };
}

QString Complaint(const QString& text)
{
    return QStringLiteral("zorvix render: ") + text;
}

// The view's window must stay finite: huge centres or half-widths would
// make its corner or steps overflow.
bool WindowIsFinite(const RenderOptions& o) noexcept
{
    // ParseReal lets only finite numbers through, but sums and steps derived from them can still
    // overflow, so the test is made on the finished state.
    const ExplorationState s = RenderState(o);
    return std::isfinite(s.Xmin) && std::isfinite(s.Ymin) && std::isfinite(s.StepX) && std::isfinite(s.StepY);
}

// Runs after ApplyValues, since it compares the output with o.counts.
std::optional<QString> CheckOutput(const QStringList& positional, RenderOptions& o)
{
    if (positional.size() != 1)
        return QStringLiteral("give exactly one OUTPUT file; see zorvix render --help");
    o.output = positional.front();
    // o.type keeps its default here, which is PNG.
    if (o.output == QLatin1String("-"))
        return std::nullopt;  // PNG on standard output
    const auto type = PictureTypeFor(o.output);
    if (!type)
        return QStringLiteral("OUTPUT must end in .png, .bmp or .ppm, or be - for PNG on standard output (got '%1')")
            .arg(o.output);
    o.type = *type;
    // Absolute paths are compared because neither file need exist yet: run in /tmp, a.png and
    // /tmp/a.png are the same target.
    if (!o.counts.isEmpty() && QFileInfo(o.counts).absoluteFilePath() == QFileInfo(o.output).absoluteFilePath())
        return QStringLiteral("--counts must name another file than OUTPUT (got '%1')").arg(o.counts);
    return std::nullopt;
}

std::optional<QString> ApplyValues(const QCommandLineParser& parser, const std::vector<Rule>& rules, RenderOptions& o)
{
    for (const Rule& rule : rules) {
        const QString name = rule.option.names().front();
        if (!parser.isSet(name))
            continue;
        // With --mode 2 --mode 5 the mode is 5; earlier values are not even checked.
        const QString value = parser.values(name).back();  // the last one given wins
        if (!rule.apply(value, o))
            return QStringLiteral("--%1 must be %2 (got '%3')").arg(name, QLatin1String(rule.allowed), value);
    }
    // Waits until all rules have run, because the window depends on centre, half-sizes, kind and
    // picture size together.
    if (!WindowIsFinite(o))
        return QStringLiteral("--centre, --half-width and --half-height put the view beyond the range of numbers");
    return std::nullopt;
}

RenderCommand BadInput(const QString& text)
{
    return {RenderCommand::Action::BadInput, {}, Complaint(text)};
}

}  // namespace

RenderCommand ParseRenderCommand(const QStringList& arguments)
{
    const std::vector<Rule> rules = ValueRules();
    QCommandLineParser parser;
    for (const Rule& rule : rules)
        parser.addOption(rule.option);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("version"));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("quiet"));
    const QCommandLineOption progress(QStringLiteral("progress"), QStringLiteral("progress"));
    parser.addOptions({help, version, quiet, progress});
    // parse, unlike process, neither prints nor exits, so the caller keeps control of output and
    // status.
    if (!parser.parse(arguments))
        return BadInput(parser.errorText() + QStringLiteral(" See zorvix render --help."));
    // Help and version come before the values are checked, so --help works without an OUTPUT and
    // beside a bad value such as --mode 99. An unknown option has already failed above.
    if (parser.isSet(help))
        return {RenderCommand::Action::Help};
    if (parser.isSet(version))
        return {RenderCommand::Action::Version};
    RenderCommand command{RenderCommand::Action::Render};
    // Set before ApplyValues, so that --threads can replace it.
    command.options.threads = WorkerPool::DefaultThreads();
    command.options.quiet = parser.isSet(quiet);
    command.options.progress = parser.isSet(progress);
    if (command.options.quiet && command.options.progress)
        return BadInput(QStringLiteral("give --quiet or --progress, not both"));
    if (auto problem = ApplyValues(parser, rules, command.options))
        return BadInput(*problem);
    if (auto problem = CheckOutput(parser.positionalArguments(), command.options))
        return BadInput(*problem);
    return command;
}

// The options are written after the two calls that set defaults, so that those cannot overwrite
// them. SetPictureSize comes last because the window is derived from the centre and half-sizes
// already in place.
ExplorationState RenderState(const RenderOptions& o) noexcept
{
    ExplorationState s;
    ResetToDefaults(s);
    SelectFractalKind(s, o.kind);
    // Without --centre only the real part depends on the kind; the imaginary part is 0.
    s.Pxc = o.centre ? o.centre->re : DefaultCentre(o.kind);
    s.Pyc = o.centre ? o.centre->im : 0;
    s.dP = o.halfWidth;
    // --half-width 2 alone gives 2 in both directions.
    s.dPy = o.halfHeight.value_or(o.halfWidth);
    s.Xo = o.z0.re;
    s.Yo = o.z0.im;
    s.Nmax = o.nmax;
    s.ColorMode = o.mode;
    s.ColorSpread = o.spread;
    SetPictureSize(s, o.width, o.height);
    return s;
}

ColouringState RenderColouring(const ExplorationState& s, std::uint64_t seed)
{
    ColouringState c;
    FillColorTables(c);
    // Both draws take from this one generator, so their order is part of what a seed means:
    // swapping them would give the same --seed other colours.
    EngineRandom random(seed);
    DrawShuffles(s, c, random);
    DrawRandomFactors(c, random);
    return c;
}

QString VersionText()
{
    return QStringLiteral("Zorvix " ZORVIX_VERSION);
}

}  // namespace zorvix
