/*
 * Checks that a picture drawn in bands equals what the plain one-point functions give. A View
 * becomes an ExplorationState, whose mapping from pixel to plane is compared bit by bit with
 * one-row grids, and whose rendered counts and colours are compared with EscapeCount and
 * PixelColor. Recording supplies the hooks that collect the bands in a Handed, which also proves
 * that they arrive in order and without gaps. The remaining tests fix the default window's
 * numbers, the rows per band and the points at which a stop takes effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colouring/shuffles.h"
#include "engine/escape.h"
#include "engine/fast_escape.h"
#include "engine/formulas.h"
#include "render/big_picture.h"
#include "render/surface.h"

namespace zorvix {
namespace {

// As a RowGrid parameter the name labels the test; views nested in a Drawing leave it empty,
// because the Drawing has its own.
struct View {
    std::string name;
    std::uint8_t kind;
    Extended Pxc, Pyc, dP, dPy;
    int width, height;
};

// The order matters: the defaults go in before the case's own values, which they would otherwise
// overwrite, and the picture size is set last, when centre and extents are in place.
ExplorationState StateOf(const View& v)
{
    ExplorationState s;
    ResetToDefaults(s);
    SelectFractalKind(s, v.kind);
    s.Pxc = v.Pxc;
    s.Pyc = v.Pyc;
    s.dP = v.dP;
    s.dPy = v.dPy;
    SetPictureSize(s, v.width, v.height);
    return s;
}

class RowGrid : public testing::TestWithParam<View> {};

// Every cre and cim of the row grids is the full view mapping's, to the last
// bit: a count or colour may only differ from the window's if these do.
TEST_P(RowGrid, HoldsTheViewsOwnPoints)
{
    const ExplorationState s = StateOf(GetParam());
    for (int y = 0; y < GetParam().height; ++y) {
        const CountGrid grid(PictureRowGrid(s, y));
        ASSERT_EQ(grid.Layout().columns, GetParam().width);
        ASSERT_EQ(grid.Layout().rows, 1);
        const Extended cim = PixelToPlane(static_cast<Coord16>(y), s.ViewY0, s.StepY, s.Ymin);
        // The comparison is of bits, not with ==, which would take +0 and -0 as equal.
        ASSERT_TRUE(SameBits(grid.Cim(0), cim)) << "row " << y;
        // Row 0 checks each column. Later rows take every 97th, which for a width of 400 means 0,
        // 97, 194, 291 and 388, so the large views stay affordable.
        for (int x = 0; x < GetParam().width; x += (y == 0 ? 1 : 97)) {
            const Extended cre = PixelToPlane(static_cast<Coord16>(x), s.ViewX0, s.StepX, s.Xmin);
            ASSERT_TRUE(SameBits(grid.Cre(x), cre)) << "column " << x;
        }
    }
}

// The widest and tallest views reach MaxPictureSide on one side only and have 3 or 2 pixels on the
// other, which keeps the loops short.
INSTANTIATE_TEST_SUITE_P(
    Views, RowGrid,
    testing::Values(View{"default_400x300", 2, -0.75L, 0, 1.5L, 1.5L, 400, 300},
                    View{"one_pixel", 2, -0.75L, 0, 1.5L, 1.5L, 1, 1},
                    View{"a_row_lands_on_plus_zero", 3, 0, 0, 1, 1, 7, 4},
                    View{"centre_on_minus_zero", 2, 0, -0.0L, 0.5L, 0.5L, 5, 6},
                    View{"deep_and_narrow", 2, -0.743643887037158704752191506114774L,
                         0.131825904205311970493132056385139L, 1e-15L, 3e-16L, 333, 77},
                    View{"widest", 10, -0.25L, 0, 1.5L, 1.5L, MaxPictureSide, 3},
                    View{"tallest", 5, 0, 0, 1.5L, 2.5L, 2, MaxPictureSide}),
    [](const auto& info) { return info.param.name; });

// The window's numbers after Start, which the default picture must repeat.
TEST(PictureWindow, At400x300IsTheWindowsAfterStart)
{
    ExplorationState window;
    ResetToDefaults(window);
    ExplorationState picture = window;
    SetPictureSize(picture, 400, 300);
    EXPECT_TRUE(SameBits(picture.Xmin, window.Xmin));
    EXPECT_TRUE(SameBits(picture.Ymin, window.Ymin));
    EXPECT_TRUE(SameBits(picture.StepX, window.StepX));
    EXPECT_TRUE(SameBits(picture.StepY, window.StepY));
    // The checks above only compare two states with each other; this one ties the step to a
    // number, -3 / 300, negative because rows run downwards while the imaginary part falls.
    EXPECT_TRUE(SameBits(picture.StepY, -2 * 1.5L / 300));
}

struct BandRowsCase {
    int width, height, bandPixels, rows;
};

TEST(PictureBands, RowsPerBand)
{
    // Whole rows that fit into bandPixels, but at least one and no more than the height: 65536 /
    // 400 gives 163, 65536 / 100000 would give 0 and becomes 1, and 65536 / 10 would give 6553 and
    // becomes 3.
    for (const BandRowsCase& c : {BandRowsCase{400, 300, 65536, 163}, BandRowsCase{16384, 16384, 65536, 4},
                                  BandRowsCase{100000, 5, 65536, 1}, BandRowsCase{10, 3, 65536, 3},
                                  BandRowsCase{7, 9, 1, 1}})
        EXPECT_EQ(BandRows(c.width, c.height, c.bandPixels), c.rows) << c.width << "x" << c.height;
}

struct Drawing {
    std::string name;
    View view;
    Extended Xo, Yo;
    std::int32_t Nmax;
    std::uint8_t mode;
    unsigned threads;
    int bandPixels;
    QImage::Format format;
};

// What a render hands on: the bands in order and every count.
struct Handed {
    std::vector<std::int32_t> counts;
    std::vector<int> progress;
    int nextRow = 0;
};

// The hooks hold a reference to h, so it must outlive the render. A failed ASSERT leaves only the
// lambda, not the test; that band is then not recorded, nextRow stops growing, and the caller's
// check of nextRow against the height fails too.
PictureHooks Recording(Handed& h, int width, int bandPixels)
{
    PictureHooks hooks;
    hooks.bandPixels = bandPixels;
    hooks.bandCounts = [&h, width](int firstRow, int rows, std::span<const std::int32_t> counts) {
        ASSERT_EQ(firstRow, h.nextRow);
        ASSERT_EQ(counts.size(), static_cast<std::size_t>(rows) * static_cast<std::size_t>(width));
        h.counts.insert(h.counts.end(), counts.begin(), counts.end());
        h.nextRow += rows;
    };
    hooks.progress = [&h](int rowsDone) { h.progress.push_back(rowsDone); };
    return hooks;
}

class PictureRender : public testing::TestWithParam<Drawing> {};

// Every count is the plain kernel's at the view's own point and every pixel
// its colour, whatever the bands, the threads and the image format.
TEST_P(PictureRender, CountsAndColoursAreThePlainKernels)
{
    const Drawing& d = GetParam();
    ExplorationState s = StateOf(d.view);
    s.Xo = d.Xo;
    s.Yo = d.Yo;
    s.Nmax = d.Nmax;
    s.ColorMode = d.mode;
    ColouringState c;
    FillColorTables(c);
    // A fixed seed gives the same shuffles and factors on each run, so a failure can be repeated.
    EngineRandom random(7);
    DrawShuffles(s, c, random);
    DrawRandomFactors(c, random);
    WorkerPool pool(d.threads);
    QImage picture(d.view.width, d.view.height, d.format);
    Handed handed;
    // The same three flags must go to PixelColor below, or the colours would be compared under
    // different settings.
    ASSERT_EQ(RenderBigPicture(s, c, {true, false, true}, &pool, picture, Recording(handed, d.view.width, d.bandPixels)),
              PictureOutcome::Done);
    ASSERT_EQ(handed.nextRow, d.view.height);
    ASSERT_EQ(handed.progress.back(), d.view.height);
    for (int y = 0; y < d.view.height; ++y)
        for (int x = 0; x < d.view.width; ++x) {
            const Extended cre = PixelToPlane(static_cast<Coord16>(x), 0, s.StepX, s.Xmin);
            const Extended cim = PixelToPlane(static_cast<Coord16>(y), s.ViewY0, s.StepY, s.Ymin);
            const std::int32_t count = EscapeCount(s, cre, cim);
            // Counts lie row after row: in a picture 61 wide, pixel (2, 1) is entry 63.
            ASSERT_EQ(handed.counts[static_cast<std::size_t>(y * d.view.width + x)], count) << x << "," << y;
            // QImage::pixel converts to QRgb whatever the storage format, so one comparison serves
            // both formats.
            ASSERT_EQ(picture.pixel(x, y), ToQRgb(PixelColor(s, c, {true, false, true}, count))) << x << "," << y;
        }
}

// The band sizes work out as follows: 1 pixel still gives one row of 61; 350 / 50 gives seven
// rows, so 33 rows make four bands and a last one of five; 65536 holds all 1600 pixels in one
// band; 185 / 37 gives five rows, so 23 rows end in a band of three.
INSTANTIATE_TEST_SUITE_P(
    Drawings, PictureRender,
    testing::Values(
        Drawing{"default_view_a_row_per_band", {"", 2, -0.75L, 0, 1.5L, 1.5L, 61, 47}, 0, 0, 100, 1, 2, 1,
                QImage::Format_RGB888},
        Drawing{"cubic_off_zero_bands_of_seven_rows", {"", 3, 0, 0, 1.5L, 1.5L, 50, 33}, 0.1L, -0.2L, 300, 2, 0, 350,
                QImage::Format_RGB888},
        Drawing{"sine_one_band_three_workers", {"", 10, -0.25L, 0, 1.5L, 1.5L, 40, 40}, 0, 0, 150, 12, 3, 1 << 16,
                QImage::Format_RGB32},
        Drawing{"flattened_view_uneven_last_band", {"", 8, 0.5L, 0.1L, 1.2L, 0.4L, 37, 23}, 0, 0, 1000, 5, 2, 37 * 5,
                QImage::Format_RGB32}),
    [](const auto& info) { return info.param.name; });

// Stopping leaves the rest of the picture undone and hands on no band after it.
TEST(PictureRender, StopsBetweenBandsAndBeforeTheFirst)
{
    ExplorationState s = StateOf({"", 2, -0.75L, 0, 1.5L, 1.5L, 20, 10});
    ColouringState c;
    FillColorTables(c);
    for (int stopAfter : {0, 1}) {
        // For 0 the flag is up before the render begins; for 1 the progress hook raises it after
        // the first band.
        std::atomic<bool> stop{stopAfter == 0};
        WorkerPool pool(2);  // joined before `stop` goes
        QImage picture(20, 10, QImage::Format_RGB888);
        Handed handed;
        // Twenty pixels per band at a width of 20 make each band one row, so nextRow counts bands
        // as well as rows.
        PictureHooks hooks = Recording(handed, 20, 20);
        hooks.stop = &stop;
        hooks.progress = [&stop](int) { stop = true; };
        EXPECT_EQ(RenderBigPicture(s, c, {}, &pool, picture, hooks), PictureOutcome::Stopped);
        EXPECT_EQ(handed.nextRow, stopAfter) << "stopped after " << stopAfter << " bands";
    }
}

}  // namespace
}  // namespace zorvix
