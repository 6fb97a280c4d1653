// SPDX-License-Identifier: GPL-3.0-or-later
// The options in-process: the defaults are the window's after Start, and every
// real is read exactly into the extended format.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cli/render_command.h"
#include "cli/render_options.h"
#include "colouring/colour_modes.h"
#include "engine/fast_escape.h"
#include "engine/formulas.h"
#include "engine/worker_pool.h"

namespace zorvix {
namespace {

// Turns lists of argument words into a RenderCommand through ParseRenderCommand and checks the
// action and options that come out, without starting a program. The expected values come from
// outside the parser: an ExplorationState reset to its defaults, the formula and colour tables,
// and long double literals read by the compiler. Reals are compared with SameBits, so a lost last
// bit or a wrong sign of zero fails. The last test checks the text that ProgressText builds from
// rows done, rows in all and seconds.
RenderCommand Parse(std::initializer_list<const char*> words)
{
    // The words are copied into strings while the caller's temporaries still live, so
    // std::to_string(n).c_str() can be passed as a word.
    return ParseRenderCommand(std::vector<std::string>(words.begin(), words.end()));
}

TEST(RenderOptions, DefaultsAreTheWindowsAfterStart)
{
    // Only the output is named, so the other options checked below hold their defaults.
    const RenderCommand command = Parse({"view.png"});
    ASSERT_EQ(command.action, RenderCommand::Action::Render);
    ExplorationState window;
    ResetToDefaults(window);
    const View& s = command.options.view;
    // The options hold a centre and half sizes; RenderView works out from them the corner and the
    // steps that are compared with the window's Xmin, Ymin, StepX and StepY.
    const PictureView picture = RenderView(command.options);
    EXPECT_EQ(s.FractalKind, window.FractalKind);
    EXPECT_EQ(s.Nmax, window.Nmax);
    EXPECT_EQ(command.options.mode, window.ColorMode);
    EXPECT_EQ(command.options.spread, window.ColorSpread);
    // The list deduces one pair type for its entries, so a pair added here must hold the same two
    // types. A plain == would take 0 and -0 as equal, which SameBits does not.
    for (const auto& [mine, theirs] :
         {std::pair{s.Pxc, window.Pxc}, std::pair{s.Pyc, window.Pyc}, std::pair{s.dP, window.dP},
          std::pair{s.dPy, window.dPy}, std::pair{s.Xo, window.Xo}, std::pair{s.Yo, window.Yo},
          std::pair{s.EscapeLimit, window.EscapeLimit}, std::pair{picture.xmin, window.Xmin},
          std::pair{picture.ymin, window.Ymin}, std::pair{picture.stepX, window.StepX},
          std::pair{picture.stepY, window.StepY}})
        EXPECT_TRUE(SameBits(mine, theirs)) << static_cast<double>(mine);
    const PaletteSwitches boxes = command.options.boxes;
    EXPECT_TRUE(boxes.red && boxes.green && !boxes.blue);  // as Start checks them
    EXPECT_EQ(command.options.threads, WorkerPool::DefaultThreads());
    EXPECT_EQ(command.options.type, PictureType::Png);
}

TEST(RenderOptions, EachKindStartsFromItsOwnCentre)
{
    // The counter is a uint8_t: were LastFractalKind 255, it would wrap to 0 and the loop would
    // not end.
    for (std::uint8_t kind = FirstFractalKind; kind <= LastFractalKind; ++kind) {
        const RenderCommand command = Parse({"--kind", std::to_string(kind).c_str(), "v.png"});
        const View& s = command.options.view;
        EXPECT_EQ(s.FractalKind, kind);
        // A uint8_t streams as a character, so the message casts the kind to int to show its
        // number.
        EXPECT_TRUE(SameBits(s.Pxc, DefaultCentre(kind))) << int(kind);
        EXPECT_TRUE(SameBits(s.Pyc, 0.0L)) << int(kind);
    }
}

// Every row of the two tables is an option value and a line of the help,
// the first and the last included; the values beyond them are refused.
TEST(RenderOptions, FormulaAndColourTablesGiveTheRangesAndTheHelp)
{
    const std::string help = RenderHelpText();
    std::string randomModes;
    for (const FormulaRow& f : Formulas) {
        EXPECT_EQ(Parse({"--kind", std::to_string(f.kind).c_str(), "v.png"}).options.view.FractalKind, f.kind);
        EXPECT_NE(help.find(std::to_string(f.kind) + " " + f.name), std::string::npos) << f.name;
    }
    for (const ColourModeRow& m : ColourModes) {
        EXPECT_EQ(Parse({"--mode", std::to_string(m.mode).c_str(), "v.png"}).options.mode, m.mode);
        EXPECT_NE(help.find(std::to_string(m.mode) + " " + m.name), std::string::npos) << m.name;
        // No --seed is given with the band, and BadInput must come back for exactly the modes
        // whose row says randomColours. A new mode with the wrong flag fails here by name.
        const RenderCommand band = Parse({"--mode", std::to_string(m.mode).c_str(), "--band", "0/2", "p.part"});
        EXPECT_EQ(band.action == RenderCommand::Action::BadInput, m.randomColours) << "needs --seed: " << m.name;
        // Joins the numbers in table order with ", " between them. The help must hold the same
        // list in the same order, so a new random mode has to appear there too.
        if (m.randomColours)
            randomModes += (randomModes.empty() ? "" : ", ") + std::to_string(m.mode);
    }
    EXPECT_NE(help.find("A random colour mode (" + randomModes + ")"), std::string::npos);
    // One step outside each end of the range. The loop variable is an int, so a value below zero
    // or above 255 would not wrap back into the range.
    for (const int kind : {FirstFractalKind - 1, LastFractalKind + 1})
        EXPECT_EQ(Parse({"--kind", std::to_string(kind).c_str(), "v.png"}).action, RenderCommand::Action::BadInput)
            << kind;
    for (const int mode : {FirstColourMode - 1, LastColourMode + 1})
        EXPECT_EQ(Parse({"--mode", std::to_string(mode).c_str(), "v.png"}).action, RenderCommand::Action::BadInput)
            << mode;
}

struct Exact {
    const char* option;
    const char* value;
    Extended re, im;  // for one number, only re counts
};

// Correctly rounded to 64 bits: compared with the compiler's own reading of
// the same literal, signs of zero included.
TEST(RenderOptions, RealsAreReadExactly)
{
    // The L suffix matters: without it the compiler would round the expected value to double
    // first. The cases need the wider format as well: through a double, 1e-4000 would become 0 and
    // the half-width would become plain 3.
    const Exact cases[] = {
        {"--centre", "0.1,-0", 0.1L, -0.0L},
        {"--centre", "-0.743643887037158704752191506114774,0.131825904205311970493132056385139",
         -0.743643887037158704752191506114774L, 0.131825904205311970493132056385139L},
        {"--z0", "1e-4000,-2.5E+3", 1e-4000L, -2.5e3L},
        {"--half-width", "3.000000000000000000271", 3.000000000000000000271L, 0},
        {"--half-height", ".5", 0.5L, 0},
    };
    for (const Exact& c : cases) {
        // The word after an option is its value even when it starts with a minus sign, as the
        // second centre does.
        const RenderCommand command = Parse({c.option, c.value, "v.png"});
        ASSERT_EQ(command.action, RenderCommand::Action::Render) << c.value;
        const View& s = command.options.view;
        const std::string option = c.option;
        // An option of one number has nothing to compare with im, so c.im is paired with itself
        // and the second check below holds trivially.
        const std::pair<Extended, Extended> read = option == "--centre"       ? std::pair{s.Pxc, s.Pyc}
                                                   : option == "--z0"         ? std::pair{s.Xo, s.Yo}
                                                   : option == "--half-width" ? std::pair{s.dP, c.im}
                                                                              : std::pair{s.dPy, c.im};
        EXPECT_TRUE(SameBits(read.first, c.re)) << c.value;
        EXPECT_TRUE(SameBits(read.second, c.im)) << c.value;
    }
}

TEST(RenderOptions, HalfHeightFollowsTheHalfWidthUnlessGiven)
{
    EXPECT_TRUE(SameBits(Parse({"--half-width", "0.25", "v.png"}).options.view.dPy, 0.25L));
    // The half-height comes first, so a half-width read later must not overwrite it: 2 stays and
    // 0.25 is not copied.
    EXPECT_TRUE(SameBits(Parse({"--half-height", "2", "--half-width", "0.25", "v.png"}).options.view.dPy, 2.0L));
    EXPECT_TRUE(SameBits(Parse({"--centre", "1,2", "--kind", "3", "v.png"}).options.view.Pxc, 1.0L))
        << "a centre given stays whatever kind follows it";
}

TEST(RenderOptions, TheLastOfARepeatedOptionCounts)
{
    EXPECT_EQ(Parse({"--nmax", "5000", "--nmax", "200", "v.png"}).options.view.Nmax, 200);
}

TEST(RenderOptions, OutputsAndTheirTypes)
{
    // A lone "-" is taken as the output and not as an option.
    EXPECT_EQ(Parse({"-"}).options.output, "-");
    EXPECT_EQ(Parse({"A.BMP"}).options.type, PictureType::Bmp);
    EXPECT_EQ(Parse({"a.ppm"}).options.type, PictureType::Ppm);
    EXPECT_EQ(Parse({"--size", "1X1000000", "a.png"}).options.height, 1000000);
    // Zero is a level of its own and must not be mistaken for an option left out, which gives
    // DefaultPngCompression as on the next line.
    EXPECT_EQ(Parse({"--compression", "0", "a.png"}).options.compression, 0);
    EXPECT_EQ(Parse({"a.png"}).options.compression, DefaultPngCompression);
    EXPECT_EQ(Parse({"--help", "--kind", "99"}).action, RenderCommand::Action::Help);
    EXPECT_EQ(Parse({"--version"}).action, RenderCommand::Action::Version);
}

TEST(ProgressLine, ShowsShareRowsAndTimes)
{
    const std::pair<std::array<double, 3>, const char*> cases[] = {
        {{0, 300, 0}, "  0% [..............................] 0/300 rows, 0:00 elapsed, ?:?? left"},
        {{150, 300, 10}, " 50% [###############...............] 150/300 rows, 0:10 elapsed, 0:10 left"},
        {{1, 3, 20}, " 33% [##########....................] 1/3 rows, 0:20 elapsed, 0:40 left"},
        {{16384, 16384, 3725}, "100% [##############################] 16384/16384 rows, 1:02:05 elapsed, 0:00 left"},
        {{500000, 1000000, 36000},
         " 50% [###############...............] 500000/1000000 rows, 10:00:00 elapsed, 10:00:00 left"},
    };
    for (const auto& [in, text] : cases)
        EXPECT_EQ(ProgressText(static_cast<long long>(in[0]), static_cast<long long>(in[1]), in[2]), text);
}

}  // namespace
}  // namespace zorvix
