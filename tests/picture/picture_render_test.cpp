// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "colouring/shuffles.h"
#include "engine/escape.h"
#include "engine/formulas.h"
#include "picture/picture_render.h"

namespace zorvix {
namespace {

// The tests here check a rendered picture against values worked out again pixel by pixel. A case
// supplies a view, StateOf turns it into an ExplorationState, PictureViewOf gives the picture's
// mapping, and the band hooks gather what RenderPictureRows hands on. The checks then walk the
// gathered counts and colours, comparing them with EscapeCount, PixelColour and averages or mixes
// built on these. Render and check share one ColouringState, which has to be filled after Nmax is
// set and before the render. The hooks refer to the gathering struct, so it must outlive the
// render.
struct ViewCase {
    std::string name;
    std::uint8_t kind;
    Extended Pxc, Pyc, dP, dPy;
    std::int32_t width, height;
};

void PrintTo(const ViewCase& v, std::ostream* out)
{
    *out << v.name;
}

// Builds a state from the defaults up: reset, then the start view of the kind, then the case's
// centre and half sides. The case's width and height are not carried over, so a caller must pass
// them on separately.
ExplorationState StateOf(const ViewCase& v)
{
    ExplorationState s;
    ResetToDefaults(s);
    // Assigning through View& replaces just the View part and leaves the other fields at their
    // defaults. It has to follow the reset, which would otherwise undo it, and precede the four
    // coordinates, which it would overwrite.
    static_cast<View&>(s) = StartView(v.kind);
    s.Pxc = v.Pxc;
    s.Pyc = v.Pyc;
    s.dP = v.dP;
    s.dPy = v.dPy;
    return s;
}

// The window's own mapping of a view rectangle W x H, in its 16-bit pixels.
PixelMapping WindowMapping(ExplorationState s, std::int32_t width, std::int32_t height)
{
    // The rectangle is written into the function's own copy of the state, so the caller's stays as
    // it was. Y runs from height down to 0, and it must be in place before ComputeMainWindow,
    // whose results MainViewMapping then reads.
    s.ViewX0 = 0;
    s.ViewX1 = static_cast<Coord16>(width);
    s.ViewY0 = static_cast<Coord16>(height);
    s.ViewY1 = 0;
    ComputeMainWindow(s);
    return MainViewMapping(s);
}

class PicturePoints : public testing::TestWithParam<ViewCase> {};

// Wherever the window's 16-bit pixels reach, every cre and cim of a picture
// is the window's mapping of the widened view, to the last bit: a count or
// colour may only differ from the window's if these do.
TEST_P(PicturePoints, AreTheWindowsMappingOfTheWidenedView)
{
    const ViewCase& v = GetParam();
    const ExplorationState s = StateOf(v);
    const PictureView picture = PictureViewOf(s, v.width, v.height);
    const PixelMapping window = WindowMapping(s, v.width, v.height);
    // The real part depends on the column alone and the imaginary part on the row alone, so one
    // pass down and one across cover the picture. A 65535 x 3 case takes 65538 points instead of
    // nearly 200000.
    for (std::int32_t y = 0; y < v.height; ++y) {
        const PlanePoint p = PixelToPoint(0, static_cast<Coord16>(y), window);
        // Comparing bits also tells -0 from +0, which == would call equal; the cases around zero
        // depend on that. A failing row stops the test at once instead of reporting thousands
        // more.
        ASSERT_TRUE(SameBits(picture.Cim(y), p.im)) << "row " << y;
    }
    for (std::int32_t x = 0; x < v.width; ++x) {
        const PlanePoint p = PixelToPoint(static_cast<Coord16>(x), 0, window);
        ASSERT_TRUE(SameBits(picture.Cre(x), p.re)) << "column " << x;
    }
}

// The case name becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores. With 4 rows about a centre of 0, row 2 lies half way down, exactly on
// zero; 65535 is the largest number 16 bits hold.
INSTANTIATE_TEST_SUITE_P(Views, PicturePoints,
                         testing::Values(ViewCase{"default_400x300", 2, -0.75L, 0, 1.5L, 1.5L, 400, 300},
                                         ViewCase{"one_pixel", 2, -0.75L, 0, 1.5L, 1.5L, 1, 1},
                                         ViewCase{"a_row_lands_on_plus_zero", 3, 0, 0, 1, 1, 7, 4},
                                         ViewCase{"centre_on_minus_zero", 2, 0, -0.0L, 0.5L, 0.5L, 5, 6},
                                         ViewCase{"deep_and_narrow", 2, -0.743643887037158704752191506114774L,
                                                  0.131825904205311970493132056385139L, 1e-15L, 3e-16L, 333, 77},
                                         ViewCase{"widest_in_16_bits", 10, -0.25L, 0, 1.5L, 1.5L, 65535, 3},
                                         ViewCase{"tallest_in_16_bits", 5, 0, 0, 1.5L, 2.5L, 2, 65535}),
                         [](const auto& info) { return info.param.name; });

// Beyond 16 bits the positions are 32-bit in the same expressions: the
// corners are the window's corners exactly and the points keep their order.
TEST(PicturePoints, AMillionPixelsASideSpanTheView)
{
    // The name and the zero size are placeholders: StateOf reads neither, and the picture's size
    // goes to PictureViewOf directly.
    const ExplorationState s = StateOf({"", 2, -0.75L, 0.25L, 1.5L, 1.25L, 0, 0});
    const PictureView v = PictureViewOf(s, MaxPictureSide, MaxPictureSide);
    EXPECT_TRUE(SameBits(v.Cre(0), s.Pxc - s.dP));
    // The index is one past the last row, so this is the lower edge of the view and not the
    // position of a pixel that gets drawn.
    EXPECT_TRUE(SameBits(v.Cim(MaxPictureSide), s.Pyc - s.dPy));
    EXPECT_EQ(v.Cim(0), (s.Pyc + s.dPy));
    // Neighbours i - 1 and i are compared at intervals of 997, about a thousand pairs instead of a
    // million. The strict comparisons also catch two neighbours that fall on the same value; cim
    // goes down as the row goes up.
    for (std::int32_t i = 1; i < MaxPictureSide; i += 997) {
        ASSERT_LT(v.Cre(i - 1), v.Cre(i)) << i;
        ASSERT_GT(v.Cim(i - 1), v.Cim(i)) << i;
    }
}

struct BandRowsCase {
    std::int32_t width, height, bandPixels, rows;
};

TEST(PictureBands, RowsPerBand)
{
    // The budget is divided by the width, rounded down, and held between 1 and the height. 65536 /
    // 400 gives 163; 65536 / 1000000 gives 0 and becomes 1; 65536 / 10 gives 6553 and becomes the
    // 3 rows there are.
    for (const BandRowsCase& c :
         {BandRowsCase{400, 300, 65536, 163}, BandRowsCase{16384, 16384, 65536, 4}, BandRowsCase{1000000, 5, 65536, 1},
          BandRowsCase{10, 3, 65536, 3}, BandRowsCase{7, 9, 1, 1}})
        EXPECT_EQ(BandRows(c.width, c.height, c.bandPixels), c.rows) << c.width << "x" << c.height;
}

struct Drawing {
    std::string name;
    ViewCase view;
    Extended Xo, Yo;
    std::int32_t Nmax;
    std::uint8_t mode;
    unsigned threads;
    // A budget of pixels, not a number of rows: 350 at a width of 50 makes bands of 7 rows, and 1
    // at a width of 61 still makes bands of one row.
    std::int32_t bandPixels;
};

void PrintTo(const Drawing& d, std::ostream* out)
{
    *out << d.name;
}

// What a render hands on: the bands in order, every count and every colour.
struct Handed {
    std::vector<std::int32_t> counts;
    std::vector<std::uint8_t> rgb;
    std::vector<std::int32_t> progress;
    // The row at which the next band must start, and after a run the row just past the last one
    // handed on. A run that starts further down needs it set beforehand, or the first band fails
    // the check.
    std::int32_t nextRow = 0;
};

// Makes hooks that append each band to `h` and check that it follows on from the one before. They
// hold `h` by reference, so it must live as long as the hooks are in use.
PictureHooks Recording(Handed& h, std::int32_t bandPixels)
{
    PictureHooks hooks;
    hooks.bandPixels = bandPixels;
    hooks.band = [&h](const PictureBand& band) {
        // Equality rules out a gap, a repeat and a swapped order together. EXPECT is needed here,
        // since the ASSERT forms return nothing and cannot stand in a lambda that returns bool.
        EXPECT_EQ(band.firstRow, h.nextRow);
        EXPECT_EQ(band.counts.size(), static_cast<std::size_t>(band.rows) * static_cast<std::size_t>(band.width));
        EXPECT_EQ(band.rgb.size(), 3 * band.counts.size());
        h.counts.insert(h.counts.end(), band.counts.begin(), band.counts.end());
        h.rgb.insert(h.rgb.end(), band.rgb.begin(), band.rgb.end());
        h.nextRow += band.rows;
        // True lets the render go on; a false from this hook ends it with PictureOutcome::Refused.
        return true;
    };
    hooks.progress = [&h](std::int32_t rowsDone) { h.progress.push_back(rowsDone); };
    return hooks;
}

// Fills the tables and draws the random parts from a fixed seed, so a run can be repeated. The
// shuffles are drawn for s.Nmax, so a test that changes Nmax must do so before calling this.
ColouringState SeededColouring(const ExplorationState& s)
{
    ColouringState c;
    FillColourTables(c);
    EngineRandom random(7);
    // Both draws take from the one generator, so swapping them would change the shuffles and the
    // factors alike.
    DrawShuffles(s.Nmax, c, random);
    DrawRandomFactors(c, random);
    return c;
}

class PictureRender : public testing::TestWithParam<Drawing> {};

// Every count is the plain kernel's at the picture's own point and every
// pixel its colour, whatever the bands and the threads.
TEST_P(PictureRender, CountsAndColoursAreThePlainKernels)
{
    const Drawing& d = GetParam();
    ExplorationState s = StateOf(d.view);
    s.Xo = d.Xo;
    s.Yo = d.Yo;
    s.Nmax = d.Nmax;
    s.ColorMode = d.mode;
    ColouringState c = SeededColouring(s);
    const PictureView view = PictureViewOf(s, d.view.width, d.view.height);
    WorkerPool pool(d.threads);
    Handed handed;
    // The two numbers after the pool are the first row and how many rows to draw, not a first and
    // a last row. The three flags must match those given to PixelColour below, or the expected
    // colours are for other settings.
    ASSERT_EQ(RenderPictureRows(view, ColourSettingsOf(s), c, {true, false, true}, &pool, 0, view.height,
                                Recording(handed, d.bandPixels)),
              PictureOutcome::Done);
    // This has to hold before the loops index the counts and bytes, since a run cut short would
    // leave them too small.
    ASSERT_EQ(handed.nextRow, view.height);
    ASSERT_EQ(handed.progress.back(), view.height);
    for (std::int32_t y = 0; y < view.height; ++y)
        for (std::int32_t x = 0; x < view.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) + x;
            const std::int32_t count = EscapeCount(KernelInputsOf(s), view.Cre(x), view.Cim(y));
            ASSERT_EQ(handed.counts[i], count) << x << "," << y;
            const Colour colour = PixelColour(ColourSettingsOf(s), c, {true, false, true}, count);
            // A Colour keeps its first component in the lowest byte, so the shifts 0, 8 and 16
            // match the order of the three bytes in rgb.
            ASSERT_EQ(handed.rgb[3 * i], colour & 0xFF) << x << "," << y;
            ASSERT_EQ(handed.rgb[3 * i + 1], (colour >> 8) & 0xFF) << x << "," << y;
            ASSERT_EQ(handed.rgb[3 * i + 2], (colour >> 16) & 0xFF) << x << "," << y;
        }
}

// The budgets cut the pictures differently: 47 bands of one row; 350 / 50 = 7 rows, so 33 rows
// make four bands and one of 5; 1600 pixels in a single band; and 5 rows at a time, leaving 3 of
// the 23 for the last.
INSTANTIATE_TEST_SUITE_P(
    Drawings, PictureRender,
    testing::Values(
        Drawing{"default_view_a_row_per_band", {"", 2, -0.75L, 0, 1.5L, 1.5L, 61, 47}, 0, 0, 100, 1, 2, 1},
        Drawing{"cubic_off_zero_bands_of_seven_rows", {"", 3, 0, 0, 1.5L, 1.5L, 50, 33}, 0.1L, -0.2L, 300, 2, 0, 350},
        Drawing{"sine_one_band_three_workers", {"", 10, -0.25L, 0, 1.5L, 1.5L, 40, 40}, 0, 0, 150, 12, 3, 1 << 16},
        Drawing{"flattened_view_uneven_last_band", {"", 8, 0.5L, 0.1L, 1.2L, 0.4L, 37, 23}, 0, 0, 1000, 5, 2, 37 * 5}),
    [](const auto& info) { return info.param.name; });

// Stopping leaves the rest of the picture undone and hands on no band after
// it; a band hook that fails ends the render the same way. So too with
// samples, whose bands here are a row of several grids each (and one more
// of the pixels' own points for an even N).
TEST(PictureRender, StopsBetweenBandsBeforeTheFirstAndOnAFailedBand)
{
    // At 20 pixels across, the budget of 20 used below makes a band one row, so nextRow counts
    // bands as well as rows.
    const ExplorationState s = StateOf({"", 2, -0.75L, 0, 1.5L, 1.5L, 20, 10});
    ColouringState c = SeededColouring(s);
    const PictureView view = PictureViewOf(s, 20, 10);
    for (const auto& [samples, adaptive] : {std::pair{1, false}, {2, false}, {3, false}, {3, true}}) {
        SCOPED_TRACE("samples " + std::to_string(samples) + (adaptive ? ", adaptive" : ""));
        PrintColouring print;
        print.samples = samples;
        print.adaptive = adaptive;
        for (std::int32_t stopAfter : {0, 1}) {
            // For 0 the flag is up before the render begins, so no band may come. For 1 it starts
            // down and the progress hook raises it once the first band is done.
            std::atomic<bool> stop{stopAfter == 0};
            WorkerPool pool(2);  // joined before `stop` goes
            Handed handed;
            PictureHooks hooks = Recording(handed, 20);
            hooks.stop = &stop;
            // Replaces the recording progress hook, so handed.progress stays empty here and the
            // flag is the hook's one effect.
            hooks.progress = [&stop](std::int32_t) { stop = true; };
            EXPECT_EQ(RenderPictureRows(view, ColourSettingsOf(s), c, {}, &pool, 0, 10, hooks, print),
                      PictureOutcome::Stopped);
            EXPECT_EQ(handed.nextRow, stopAfter) << "stopped after " << stopAfter << " bands";
        }
        WorkerPool pool(2);
        int bands = 0;
        PictureHooks failing;
        failing.bandPixels = 20;
        // The first two bands are accepted and the third refused. The count must then stay at 3,
        // which shows that the hook is not called again after a refusal.
        failing.band = [&bands](const PictureBand&) { return ++bands < 3; };
        EXPECT_EQ(RenderPictureRows(view, ColourSettingsOf(s), c, {}, &pool, 0, 10, failing, print),
                  PictureOutcome::Refused);
        EXPECT_EQ(bands, 3);
    }
}

struct Print {
    std::string name;
    bool smooth, distance, palette;
};

void PrintTo(const Print& p, std::ostream* out)
{
    *out << p.name;
}

PrintColouring ColouringOf(const Print& p)
{
    PrintColouring print;
    print.smooth = p.smooth;
    print.distance = p.distance;
    // The palette is an optional, so leaving it empty is what selects the mode's own colours. With
    // these values a counter of 10 is looked up at 10 * 0.3 + 1.25 = 4.25.
    if (p.palette) {
        print.palette.emplace(std::vector<Colour>{colours::Red, colours::Yellow, colours::Navy});
        print.paletteDensity = 0.3;
        print.paletteOffset = 1.25;
    }
    return print;
}

// A pixel's print colour worked out on its own: its orbit iterated again
// from z0 with ContinuedOrbitEnd, not the grid's, and the mode's colours
// taken straight from PixelColour.
Colour ExpectedColour(const PrintColouring& print, const ExplorationState& s, ColouringState& c, Extended cre,
                      Extended cim, double pixel)
{
    const KernelInputs in = KernelInputsOf(s);
    const ColourSettings settings = ColourSettingsOf(s);
    const std::int32_t count = EscapeCount(in, cre, cim);
    // A point that reaches Nmax has not escaped, so it has no orbit end to smooth or shade: it
    // takes the mode's colour whatever the print asks for.
    if (count == s.Nmax)
        return PixelColour(settings, c, {true, false, true}, count);
    const OrbitSummary end =
        SummaryOf(ContinuedOrbitEnd(in, cre, cim, count, Continuation{}, print.distance), print.distance);
    // Without smoothing the counter is the whole count, so the mix below has weight 0 and falls on
    // the colour of that count.
    const double nu = print.smooth ? ContinuousCounter(in.EscapeLimit, in.kind).Of(end, count) : count;
    Colour colour = 0;
    if (print.palette) {
        colour = print.palette->At(nu * print.paletteDensity + print.paletteOffset);
    } else {
        // The clamp keeps the mix among the colours of escaped points, 0 to Nmax - 1. For nu =
        // 12.25 it mixes colours 12 and 13 with weight 0.25; for 399.6 at Nmax 400 it takes 399
        // for both, with weight 0.
        const double at = std::clamp(nu, 0.0, s.Nmax - 1.0);
        const auto n = static_cast<std::int32_t>(std::floor(at));
        colour = MixColours(PixelColour(settings, c, {true, false, true}, n),
                            PixelColour(settings, c, {true, false, true}, std::min(n + 1, s.Nmax - 1)), at - n);
    }
    // The shade comes last, on top of either the palette's or the mode's colour, and depends on
    // the size of a pixel as well as on the distance.
    return print.distance ? ScaleColour(colour, DistanceShade(DistanceEstimate(end), pixel)) : colour;
}

class PrintRender : public testing::TestWithParam<Print> {};

// The counts stay the plain kernel's; each colour is the pixel's own; and a
// picture made in two runs of rows, other bands and threads, is the same.
TEST_P(PrintRender, CountsUnchangedColoursPerPixelBandsIdentical)
{
    ExplorationState s = StateOf({"", 2, -0.75L, 0.1L, 1.4L, 1.0L, 64, 48});
    s.Nmax = 400;
    s.ColorMode = 1;
    ColouringState c = SeededColouring(s);
    const PictureView view = PictureViewOf(s, 64, 48);
    const PrintColouring print = ColouringOf(GetParam());
    WorkerPool pool(2);
    // The same picture is made whole in bands of 5 rows, and again as rows 0 to 16 in one band
    // without a pool and rows 17 to 47 one by one with it.
    Handed whole, top, bottom;
    ASSERT_EQ(RenderPictureRows(view, ColourSettingsOf(s), c, {true, false, true}, &pool, 0, 48,
                                Recording(whole, 64 * 5), print),
              PictureOutcome::Done);
    ASSERT_EQ(RenderPictureRows(view, ColourSettingsOf(s), c, {true, false, true}, nullptr, 0, 17,
                                Recording(top, 64 * 48), print),
              PictureOutcome::Done);
    // The lower run begins at row 17, and the recorder would otherwise expect row 0.
    bottom.nextRow = 17;
    ASSERT_EQ(RenderPictureRows(view, ColourSettingsOf(s), c, {true, false, true}, &pool, 17, 31, Recording(bottom, 64),
                                print),
              PictureOutcome::Done);
    // Joined in picture order, the two runs must match the whole byte for byte, so a row may not
    // depend on where its run or band began.
    top.rgb.insert(top.rgb.end(), bottom.rgb.begin(), bottom.rgb.end());
    EXPECT_EQ(top.rgb, whole.rgb);
    int escaped = 0;
    for (std::int32_t y = 0; y < 48; ++y)
        for (std::int32_t x = 0; x < 64; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x);
            ASSERT_EQ(whole.counts[i], EscapeCount(KernelInputsOf(s), view.Cre(x), view.Cim(y)));
            escaped += whole.counts[i] < s.Nmax;
            const Colour colour =
                ExpectedColour(print, s, c, view.Cre(x), view.Cim(y), static_cast<double>(view.stepX));
            ASSERT_EQ(ComposeColour(whole.rgb[3 * i], whole.rgb[3 * i + 1], whole.rgb[3 * i + 2]), colour)
                << x << "," << y << " count " << whole.counts[i];
        }
    // These bounds keep the test from passing on an empty case: over 1000 of the 3072 points must
    // escape and use the print's colouring, and at least one must not, so that both branches of
    // ExpectedColour are used.
    EXPECT_GT(escaped, 1000);
    EXPECT_LT(escaped, 64 * 48);
}

INSTANTIATE_TEST_SUITE_P(Colourings, PrintRender,
                         testing::Values(Print{"smooth", true, false, false},
                                         Print{"smooth_palette", true, false, true},
                                         Print{"palette", false, false, true}, Print{"distance", false, true, false},
                                         Print{"smooth_distance_palette", true, true, true}),
                         [](const auto& info) { return info.param.name; });

// sRGB decoded and encoded by the formulas, for an average of colours; the
// encoding in 80 bits, to the nearest byte.
double Linear(std::int64_t byte)
{
    const double e = static_cast<double>(byte) / 255;
    // The curve is a straight line near black and a power above it. Byte 10 is 0.0392 and takes
    // the line; byte 11 is 0.0431 and takes the power.
    return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}

std::int64_t Encoded(double linear)
{
    const long double l = linear;
    // The inverse of Linear, rounded to a byte. A pixel half black and half white averages 0.5 in
    // linear light, which encodes to 187.5 and a little more, so 188, where averaging the bytes
    // would give about 128.
    return std::llrint(255 * (l <= 0.0031308L ? 12.92L * l : 1.055L * std::pow(l, 1 / 2.4L) - 0.055L));
}

// Finds a pixel by its row in the whole picture, so it suits a Handed whose run began at row 0; in
// a lower part the rows would be off by the starting row.
Colour Pixel(const Handed& h, std::int32_t width, std::int32_t x, std::int32_t y)
{
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x);
    return ComposeColour(h.rgb[i], h.rgb[i + 1], h.rgb[i + 2]);
}

struct Samples {
    // Points along one side of a pixel's grid, so 3 means 9 points to a pixel.
    std::int32_t n;
    bool adaptive;
};

void PrintTo(const Samples& s, std::ostream* out)
{
    *out << s.n << (s.adaptive ? " adaptive" : "");
}

class SampledRender : public testing::TestWithParam<Samples> {};

// Each pixel is the linear-light average of its N x N points' own colours
// (or, adaptively, its own point's colour where no neighbour differs by more
// than 8); the counts are the pixels' own; two runs of rows give the one
// run's bytes.
TEST_P(SampledRender, AveragesOfThePixelsPointsInAnyBands)
{
    ExplorationState s = StateOf({"", 2, -0.75L, 0.1L, 1.4L, 1.0L, 40, 30});
    s.Nmax = 200;
    ColouringState c = SeededColouring(s);
    const PictureView view = PictureViewOf(s, 40, 30);
    PrintColouring print;
    print.samples = GetParam().n;
    print.adaptive = GetParam().adaptive;
    WorkerPool pool(2);
    Handed whole, top, bottom;
    const ColourSettings settings = ColourSettingsOf(s);
    ASSERT_EQ(RenderPictureRows(view, settings, c, {}, &pool, 0, 30, Recording(whole, 40 * 20), print),
              PictureOutcome::Done);
    // The split between rows 10 and 11 matters for the adaptive cases: whether row 10 is sampled
    // depends on the colours of row 11, which lies outside this run, yet the bytes must equal
    // those of the whole picture.
    ASSERT_EQ(RenderPictureRows(view, settings, c, {}, nullptr, 0, 11, Recording(top, 40), print),
              PictureOutcome::Done);
    bottom.nextRow = 11;
    ASSERT_EQ(RenderPictureRows(view, settings, c, {}, &pool, 11, 19, Recording(bottom, 40 * 100), print),
              PictureOutcome::Done);
    top.rgb.insert(top.rgb.end(), bottom.rgb.begin(), bottom.rgb.end());
    EXPECT_EQ(top.rgb, whole.rgb);
    const KernelInputs in = KernelInputsOf(s);
    // The colour at the pixel's own point, worked out afresh on each call instead of read from the
    // render, so the edge test below does not rest on the result it checks.
    const auto own = [&](std::int32_t x, std::int32_t y) {
        return PixelColour(settings, c, {}, EscapeCount(in, view.Cre(x), view.Cim(y)));
    };
    // One component more than 8 apart is enough; exactly 8 is not. The bytes become int first,
    // since a difference of unsigned values would wrap instead of going below zero.
    const auto differs = [](Colour a, Colour b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
                return true;
        return false;
    };
    const std::int32_t n = GetParam().n;
    int sampled = 0;
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 40; ++x) {
            ASSERT_EQ(whole.counts[static_cast<std::size_t>(y) * 40 + x], EscapeCount(in, view.Cre(x), view.Cim(y)));
            // The four neighbours beside, above and below count, not the diagonal ones, and those
            // beyond the picture's border are passed over.
            const bool edge =
                (x > 0 && differs(own(x, y), own(x - 1, y))) || (x < 39 && differs(own(x, y), own(x + 1, y)))
                || (y > 0 && differs(own(x, y), own(x, y - 1))) || (y < 29 && differs(own(x, y), own(x, y + 1)));
            if (GetParam().adaptive && !edge) {
                ASSERT_EQ(Pixel(whole, 40, x, y), own(x, y)) << x << "," << y;
                continue;
            }
            ++sampled;
            double sum[3] = {};
            for (std::int32_t i = 0; i < n; ++i)
                for (std::int32_t j = 0; j < n; ++j) {
                    // The offsets, in pixels, lie evenly about the pixel's own point: -1/3, 0, 1/3
                    // for n = 3 and -1/4, 1/4 for n = 2. An odd n therefore includes the own point
                    // and an even one does not.
                    const Extended o = static_cast<Extended>(2 * i + 1 - n) / (2 * n);
                    const Extended p = static_cast<Extended>(2 * j + 1 - n) / (2 * n);
                    const Colour colour = PixelColour(
                        settings, c, {}, EscapeCount(in, view.Cre(x) + o * view.stepX, view.Cim(y) + p * view.stepY));
                    for (int k = 0; k < 3; ++k)
                        sum[k] += Linear((colour >> (8 * k)) & 0xFF);
                }
            // The sums are divided and encoded just once, after the last point; rounding earlier
            // would shift the byte.
            const Colour expected =
                ComposeColour(Encoded(sum[0] / (n * n)), Encoded(sum[1] / (n * n)), Encoded(sum[2] / (n * n)));
            ASSERT_EQ(Pixel(whole, 40, x, y), expected) << x << "," << y;
        }
    // Enough pixels must have been averaged for the comparison to mean something; without the
    // adaptive choice it is the whole 1200.
    EXPECT_GT(sampled, 50);
    if (GetParam().adaptive) {
        EXPECT_LT(sampled, 40 * 30 - 100) << "pixels with no neighbour apart keep their own point's colour";
    }
}

INSTANTIATE_TEST_SUITE_P(Points, SampledRender,
                         testing::Values(Samples{3, false}, Samples{2, false}, Samples{3, true}, Samples{4, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.n) + (info.param.adaptive ? "_adaptive" : "");
                         });

// A render's 8-bit and 16-bit colours, band after band.
struct HandedWide {
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint16_t> wide;
};

// Like Recording, but it keeps the wide components too and leaves the order of the rows unchecked.
// `h` is held by reference and must outlive the hooks.
PictureHooks RecordingWide(HandedWide& h, std::int32_t bandPixels)
{
    PictureHooks hooks;
    hooks.bandPixels = bandPixels;
    hooks.band = [&h](const PictureBand& band) {
        // A band carries either no wide components or one for each 8-bit component.
        EXPECT_TRUE(band.wide.empty() || band.wide.size() == band.rgb.size());
        h.rgb.insert(h.rgb.end(), band.rgb.begin(), band.rgb.end());
        h.wide.insert(h.wide.end(), band.wide.begin(), band.wide.end());
        return true;
    };
    return hooks;
}

struct Wide {
    std::string name;
    bool smooth, distance, palette;
    std::int32_t samples;
    bool adaptive;
    int mostSteps;  // how far a wide component may lie from 257 times its byte, in 1/2 bytes
};

void PrintTo(const Wide& w, std::ostream* out)
{
    *out << w.name;
}

class WideRender : public testing::TestWithParam<Wide> {};

// With 16 bits a component the 8-bit colours are as they were; the wide ones
// are the same whatever the bands and threads, and each lies within the
// case's steps of 257 times its byte: 257 times it exactly for the mode's
// own colours, within half a byte for a mix rounded once, within a byte
// where the 8-bit one is rounded twice (mixed, then shaded) or averaged
// from rounded colours. A continuous colouring keeps what 8 bits round off.
TEST_P(WideRender, TheColoursUnroundedInAnyBands)
{
    const Wide& w = GetParam();
    ExplorationState s = StateOf({"", 2, -0.75L, 0.1L, 1.4L, 1.0L, 40, 30});
    s.Nmax = 300;
    ColouringState c = SeededColouring(s);
    const PictureView view = PictureViewOf(s, 40, 30);
    PrintColouring print = ColouringOf({w.name, w.smooth, w.distance, w.palette});
    print.samples = w.samples;
    print.adaptive = w.adaptive;
    const ColourSettings settings = ColourSettingsOf(s);
    WorkerPool pool(2);
    HandedWide narrow, whole, banded;
    // The first run leaves `wide` off and serves as the reference for the bytes; the same settings
    // are then used again with just that switch changed.
    ASSERT_EQ(RenderPictureRows(view, settings, c, {}, &pool, 0, 30, RecordingWide(narrow, 40 * 7), print),
              PictureOutcome::Done);
    EXPECT_TRUE(narrow.wide.empty()) << "no wide colours unless asked for";
    print.wide = true;
    ASSERT_EQ(RenderPictureRows(view, settings, c, {}, &pool, 0, 30, RecordingWide(whole, 40 * 7), print),
              PictureOutcome::Done);
    ASSERT_EQ(RenderPictureRows(view, settings, c, {}, nullptr, 0, 30, RecordingWide(banded, 40 * 30), print),
              PictureOutcome::Done);
    EXPECT_EQ(whole.rgb, narrow.rgb);
    EXPECT_EQ(whole.wide, banded.wide);
    ASSERT_EQ(whole.wide.size(), whole.rgb.size());
    int unrounded = 0;
    for (std::size_t i = 0; i < whole.wide.size(); ++i) {
        // 257 is 65535 / 255, so it spreads the bytes over the full 16 bits: 0 stays 0, 1 becomes
        // 257 and 255 becomes 65535.
        const int apart = std::abs(static_cast<int>(whole.wide[i]) - 257 * static_cast<int>(whole.rgb[i]));
        // Both sides are doubled to keep half bytes in whole numbers, and the 1 allows for the
        // wide value's own rounding. With 0 steps the two must agree exactly, with 1 they may be
        // 129 apart, with 2 they may be 257.
        ASSERT_LE(2 * apart, w.mostSteps * 257 + 1)
            << "component " << i << ": " << whole.wide[i] << " for byte " << static_cast<int>(whole.rgb[i]);
        unrounded += whole.wide[i] % 257 != 0;
    }
    // The mode's own colours must be exact multiples of 257. The other cases must show over 100 of
    // the 3600 components between multiples, or the wide output would merely repeat the bytes.
    if (w.mostSteps == 0)
        EXPECT_EQ(unrounded, 0);
    else
        EXPECT_GT(unrounded, 100);
}

INSTANTIATE_TEST_SUITE_P(Colourings, WideRender,
                         testing::Values(Wide{"mode", false, false, false, 1, false, 0},
                                         Wide{"palette", false, false, true, 1, false, 1},
                                         Wide{"smooth", true, false, false, 1, false, 1},
                                         Wide{"smooth_palette", true, false, true, 1, false, 1},
                                         Wide{"distance", false, true, false, 1, false, 2},
                                         Wide{"smooth_distance_palette", true, true, true, 1, false, 2},
                                         Wide{"samples_3", false, false, false, 3, false, 2},
                                         Wide{"smooth_samples_2_adaptive", true, false, false, 2, true, 2}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zorvix
