// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/picture_render.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "colouring/linear_light.h"
#include "engine/count_grid.h"

namespace zorvix {
namespace {

// The colours of the counts met so far, by count modulo the table's size.
// Within a picture a colour depends on its count alone: the colour modes
// read the settings and tables, which stay as they are, and write scratch
// values only for the pixel in hand. Most pixels of a picture share a few
// counts, so most colours are looked up rather than worked out.
class ColourCache {
public:
    explicit ColourCache(const PrintColouring& print) : m_print(print)
    {
        m_counts.fill(NoCount);
        m_stepCounts.fill(NoCount);
    }

    [[nodiscard]] Colour Of(const ColourSettings& s, ColouringState& c, PaletteSwitches boxes, std::int32_t count)
    {
        const auto slot = static_cast<std::size_t>(static_cast<std::uint32_t>(count)) % Size;
        if (m_counts[slot] != count) {
            m_counts[slot] = count;
            m_colours[slot] = Work(s, c, boxes, count);
        }
        return m_colours[slot];
    }

    // Count n's colour taken apart with count `next`'s, for mixing them.
    [[nodiscard]] const ColourStep& StepOf(const ColourSettings& s, ColouringState& c, PaletteSwitches boxes,
                                           std::int32_t n, std::int32_t next)
    {
        const auto slot = static_cast<std::size_t>(static_cast<std::uint32_t>(n)) % Size;
        if (m_stepCounts[slot] != n) {
            m_stepCounts[slot] = n;
            m_steps[slot] = ColourStep::Between(Of(s, c, boxes, n), Of(s, c, boxes, next));
        }
        return m_steps[slot];
    }

private:
    // A palette colours the escaping counts; the others stay the mode's.
    [[nodiscard]] Colour Work(const ColourSettings& s, ColouringState& c, PaletteSwitches boxes,
                              std::int32_t count) const
    {
        if (m_print.palette && count >= 0 && count < s.nmax)
            return m_print.PaletteColour(count);
        return PixelColour(s, c, boxes, count);
    }

    static constexpr std::size_t Size = 4096;
    const PrintColouring& m_print;
    // No count is this low: the lowest, -1, marks an undecided pixel.
    static constexpr std::int32_t NoCount = INT32_MIN;
    std::array<std::int32_t, Size> m_counts;
    std::array<Colour, Size> m_colours{};
    // Within a picture the next count is a function of n, so n alone keys a
    // step. A step is read only once its slot names its n: left unset.
    std::array<std::int32_t, Size> m_stepCounts;
    std::array<ColourStep, Size> m_steps;
};

// A colour's three bytes, red first, at out.
void StoreColour(std::uint8_t* out, Colour colour) noexcept
{
    out[0] = static_cast<std::uint8_t>(colour & 0xFF);
    out[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    out[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

void PutColour(std::vector<std::uint8_t>& rgb, std::size_t i, Colour colour) noexcept
{
    StoreColour(&rgb[3 * i], colour);
}

void PutWide(std::vector<std::uint16_t>& wide, std::size_t i, const WideColour& colour) noexcept
{
    for (std::size_t k = 0; k < 3; ++k)
        wide[3 * i + k] = colour[k];
}

// A band's colours as a band hook takes them: the wide ones only with --depth 16.
PictureBand HandedBand(std::int32_t firstRow, std::int32_t rows, std::int32_t width,
                       const std::vector<std::uint8_t>& rgb, const std::vector<std::int32_t>& counts,
                       const std::vector<std::uint16_t>& wide, const PrintColouring& print)
{
    return {firstRow, rows,   width,
            rgb,      counts, print.wide ? std::span<const std::uint16_t>(wide) : std::span<const std::uint16_t>()};
}

// Hands a band on and tells its progress; false if the band's hook refuses it.
bool HandOn(const PictureHooks& hooks, const PictureBand& band)
{
    if (hooks.band && !hooks.band(band))
        return false;
    if (hooks.progress)
        hooks.progress(band.firstRow + band.rows);
    return true;
}

// A count's colour at 16 bits: the palette's before it is rounded, or the
// mode's widened.
WideColour WideOfCount(const ColourSettings& s, ColouringState& c, PaletteSwitches boxes, ColourCache& colours,
                       const PrintColouring& print, std::int32_t count)
{
    if (print.palette && count >= 0 && count < s.nmax)
        return print.PaletteWide(count);
    return Widened(colours.Of(s, c, boxes, count));
}

// Colours never go through threads: a colour mode keeps scratch values.
void ColourCounts(const ColourSettings& s, ColouringState& c, PaletteSwitches boxes, ColourCache& colours,
                  std::span<const std::int32_t> counts, std::vector<std::uint8_t>& rgb, const PrintColouring& print,
                  std::vector<std::uint16_t>& wide)
{
    rgb.resize(3 * counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i)
        PutColour(rgb, i, colours.Of(s, c, boxes, counts[i]));
    if (!print.wide)
        return;
    wide.resize(3 * counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i)
        PutWide(wide, i, WideOfCount(s, c, boxes, colours, print, counts[i]));
}

// The print colourings that read where an escaping orbit ends. A pixel's
// colour is a function of its inputs, point and count alone, so bands and
// threads cannot change it; the measures come from the count grid's threads.
struct OrbitColours {
    const ColourSettings& s;
    ColouringState& c;
    PaletteSwitches boxes;
    const PrintColouring& print;
    ColourCache& cache;
    double pixel;  // plane units
    // Read once: the pixel loops' stores of bytes could otherwise change them.
    std::int32_t nmax = s.nmax;
    double last = static_cast<double>(s.nmax - 1);

    // Inline in the pixel loops: a call a pixel cost a fifth of the colouring.
    [[nodiscard, gnu::always_inline]] Colour Of(std::int32_t count, const OrbitMeasures& measures)
    {
        return ColourOf<false>(count, measures);
    }
    // The same at 16 bits a component, from the mixes before they are rounded.
    [[nodiscard]] WideColour WideOf(std::int32_t count, const OrbitMeasures& measures)
    {
        return ColourOf<true>(count, measures);
    }

    template <bool Wide>
    using ColourType = std::conditional_t<Wide, WideColour, Colour>;

    template <bool Wide>
    [[nodiscard, gnu::always_inline]] ColourType<Wide> ColourOf(std::int32_t count, const OrbitMeasures& measures)
    {
        if (print.smooth)
            return print.distance ? Known<Wide, true, true>(count, measures)
                                  : Known<Wide, true, false>(count, measures);
        return print.distance ? Known<Wide, false, true>(count, measures) : Known<Wide, false, false>(count, measures);
    }

    // The colour for `print.smooth` and `print.distance` known to be these.
    template <bool Wide, bool Smooth, bool Distance>
    [[nodiscard, gnu::always_inline]] ColourType<Wide> Known(std::int32_t count, const OrbitMeasures& measures)
    {
        if (count < 0 || count >= nmax) {
            if constexpr (Wide)
                return Widened(cache.Of(s, c, boxes, count));
            else
                return cache.Of(s, c, boxes, count);
        }
        ColourType<Wide> colour{};
        if constexpr (Smooth)
            colour = ContinuousOf<Wide>(measures.continuousCount);
        else if constexpr (Wide)
            colour = WideOfCount(s, c, boxes, cache, print, count);
        else
            colour = cache.Of(s, c, boxes, count);
        if constexpr (!Distance) {
            return colour;
        } else {
            const double shade = DistanceShade(measures.distance, pixel);
            if constexpr (Wide)
                return ScaleWide(colour, shade);
            else
                return ScaleColour(colour, shade);
        }
    }

    // The palette at nu, or the mode's colours of the counts either side of it mixed.
    template <bool Wide>
    [[nodiscard, gnu::always_inline]] ColourType<Wide> ContinuousOf(double nu)
    {
        if (print.palette) {
            if constexpr (Wide)
                return print.PaletteWide(nu);
            else
                return print.PaletteColour(nu);
        }
        const double at = std::clamp(nu, 0.0, last);
        const auto n = static_cast<std::int32_t>(at);  // its floor: at is not negative
        // MixColours(colour n, colour n + 1, at - n), with at - n in [0, 1).
        const ColourStep& step = cache.StepOf(s, c, boxes, n, std::min(n + 1, nmax - 1));
        if constexpr (Wide)
            return step.AtWide(at - static_cast<double>(n));
        else
            return step.At(at - static_cast<double>(n));
    }
};

// What a picture's loop works from, and what both loops take from it.
struct PictureJob {
    const PictureView& view;
    const ColourSettings& s;
    ColouringState& c;
    PaletteSwitches boxes;
    WorkerPool* pool;
    const PictureHooks& hooks;
    const PrintColouring& print;

    // What the count grids keep: the orbits' measures are worked out by the
    // threads that count them.
    [[nodiscard]] MeasuresKept Kept() const noexcept { return {print.smooth, print.distance}; }

    [[nodiscard]] OrbitColours Colours(ColourCache& cache) const
    {
        return {s, c, boxes, print, cache, static_cast<double>(std::fabs(view.stepX))};
    }

    void Post(const std::shared_ptr<CountGrid>& grid) const
    {
        if (pool != nullptr && grid)
            pool->Post(grid);
    }

    // Counts `part`'s grid and those after it, and hands each to `use` in
    // turn. The next grid is counted while this one is used: it is made
    // while the workers count this one, and posted as soon as this one has
    // no pixel left to claim, so that a worker done with its last pixel here
    // goes on there while the others finish theirs; pixels a worker had
    // claimed but not begun are counted by this thread. `after(part)` is the
    // next part, with no grid after the last; `use(part)` is false to stop.
    template <typename Part, typename After, typename Use>
    [[nodiscard]] PictureOutcome Pipelined(Part part, After after, Use use) const
    {
        Post(part.grid);
        while (part.grid) {
            Part next = after(part);
            part.grid->Work();
            if (StopAsked(hooks.stop))
                return PictureOutcome::Stopped;
            Post(next.grid);
            if (!part.grid->Finish())
                return PictureOutcome::Stopped;
            if (!use(part))
                return StopAsked(hooks.stop) ? PictureOutcome::Stopped : PictureOutcome::Refused;
            part = std::move(next);
        }
        return StopAsked(hooks.stop) ? PictureOutcome::Stopped : PictureOutcome::Done;
    }
};

struct PictureLoop : PictureJob {
    PlanePoints columns = ColumnPoints(view);
    std::vector<std::int32_t> counts{};
    std::vector<std::uint8_t> rgb{};
    std::vector<std::uint16_t> wide{};
    std::unique_ptr<ColourCache> colours = std::make_unique<ColourCache>(print);

    // A band of rows is a count grid of the picture's columns and its rows.
    struct Band {
        std::int32_t firstRow;
        std::shared_ptr<CountGrid> grid;
    };

    static PlanePoints ColumnPoints(const PictureView& view)
    {
        std::vector<Extended> cre(static_cast<std::size_t>(view.width));
        for (std::int32_t x = 0; x < view.width; ++x)
            cre[static_cast<std::size_t>(x)] = view.Cre(x);
        return std::make_shared<const std::vector<Extended>>(std::move(cre));
    }

    [[nodiscard]] Band Make(std::int32_t firstRow, std::int32_t rows) const
    {
        std::vector<Extended> cim(static_cast<std::size_t>(rows));
        for (std::int32_t r = 0; r < rows; ++r)
            cim[static_cast<std::size_t>(r)] = view.Cim(firstRow + r);
        auto grid = std::make_shared<CountGrid>(
            view.inputs, columns, std::make_shared<const std::vector<Extended>>(std::move(cim)), hooks.stop, Kept());
        return {firstRow, std::move(grid)};
    }

    // Rows from the top, each from the left.
    void ColourBand(const CountGrid& grid)
    {
        counts.resize(static_cast<std::size_t>(grid.Size()));
        if (print.ReadsOrbit()) {
            ColourOrbits(grid);
            return;
        }
        std::size_t i = 0;
        for (std::int32_t r = 0; r < grid.Layout().rows; ++r)
            for (std::int32_t x = 0; x < view.width; ++x, ++i)
                counts[i] = grid.Peek(grid.IndexOf(x, r));
        ColourCounts(s, c, boxes, *colours, counts, rgb, print, wide);
    }

    void ColourOrbits(const CountGrid& grid)
    {
        rgb.resize(3 * counts.size());
        const auto columns = [&]<bool Smooth, bool Distance>() {
            ColourColumns<Smooth, Distance>(Colours(*colours), grid, view.width, counts.data(), rgb.data());
        };
        if (print.smooth && print.distance)
            columns.template operator()<true, true>();
        else if (print.smooth)
            columns.template operator()<true, false>();
        else
            columns.template operator()<false, true>();
        if (!print.wide)
            return;
        OrbitColours orbits = Colours(*colours);
        wide.resize(3 * counts.size());
        std::size_t i = 0;
        for (std::int32_t r = 0; r < grid.Layout().rows; ++r)
            for (std::int32_t x = 0; x < view.width; ++x, ++i)
                PutWide(wide, i, orbits.WideOf(counts[i], grid.Measures(grid.IndexOf(x, r))));
    }

    // The band's counts and colours, column by column: the order in which
    // the grid keeps counts and measures, so that they are read as the
    // threads wrote them, while the few lines of the band's rows that a run
    // of columns writes stay in the nearest cache. Out of line and for the
    // colourings known, the loop keeps its inputs in registers and tests
    // nothing a pixel but the pixel's own.
    template <bool Smooth, bool Distance>
    [[gnu::noinline]] static void ColourColumns(OrbitColours orbits, const CountGrid& grid, std::int32_t width,
                                                std::int32_t* counts, std::uint8_t* rgb)
    {
        const std::int32_t rows = grid.Layout().rows;
        const auto stride = static_cast<std::size_t>(width);
        std::int32_t index = 0;
        for (std::int32_t x = 0; x < width; ++x) {
            std::int32_t* count = counts + x;
            std::uint8_t* out = rgb + 3 * static_cast<std::size_t>(x);
            for (std::int32_t r = 0; r < rows; ++r, ++index, count += stride, out += 3 * stride) {
                *count = grid.Peek(index);
                StoreColour(out, orbits.Known<false, Smooth, Distance>(*count, grid.Measures(index)));
            }
        }
    }

    [[nodiscard]] bool Hand(const Band& band)
    {
        ColourBand(*band.grid);
        return HandOn(hooks, HandedBand(band.firstRow, band.grid->Layout().rows, view.width, rgb, counts, wide, print));
    }

    // Bands of `step` rows, each coloured and handed on while the next is counted.
    PictureOutcome Run(std::int32_t firstRow, std::int32_t rows)
    {
        const std::int32_t end = firstRow + rows;
        const std::int32_t step = BandRows(view.width, rows, hooks.bandPixels);
        const auto after = [&](const Band& band) {
            const std::int32_t next = band.firstRow + band.grid->Layout().rows;
            return next < end ? Make(next, std::min(step, end - next)) : Band{next, nullptr};
        };
        return Pipelined(Make(firstRow, std::min(step, rows)), after, [&](const Band& band) { return Hand(band); });
    }
};

// A picture whose pixels are each the average of N x N points inside it:
// point (i, j) of pixel (x, y) at Cre(x) + o_i StepX, Cim(y) + o_j StepY with
// o_i = (2i + 1 - N) / 2N, so that for an odd N the middle point is the
// pixel's own, and its count the pixel's. Each band of rows is one grid of
// all its points; for an even N a second grid counts the pixels' own points
// for the counts handed on. A pixel's colour depends on its points alone,
// so bands cannot change it.
struct SampledLoop : PictureJob {
    std::int32_t n = print.samples;
    std::vector<Extended> offsets = Offsets(print.samples);
    std::vector<std::int32_t> counts{};
    std::vector<std::uint8_t> rgb{};
    std::vector<std::uint16_t> wide{};
    std::unique_ptr<ColourCache> colours = std::make_unique<ColourCache>(print);
    LinearLight light{};
    std::unique_ptr<WideLinearLight> wideLight = print.wide ? std::make_unique<WideLinearLight>() : nullptr;

    static std::vector<Extended> Offsets(std::int32_t n)
    {
        std::vector<Extended> o;
        for (std::int32_t i = 0; i < n; ++i)
            o.push_back(static_cast<Extended>(2 * i + 1 - n) / static_cast<Extended>(2 * n));
        return o;
    }

    [[nodiscard]] PlanePoints Points(std::int32_t first, std::int32_t count, bool columns, std::int32_t each) const
    {
        std::vector<Extended> points;
        for (std::int32_t k = first; k < first + count; ++k)
            for (std::int32_t i = 0; i < each; ++i) {
                const Extended own = columns ? view.Cre(k) : view.Cim(k);
                points.push_back(
                    each == 1 ? own : own + offsets[static_cast<std::size_t>(i)] * (columns ? view.stepX : view.stepY));
            }
        return std::make_shared<const std::vector<Extended>>(std::move(points));
    }

    [[nodiscard]] std::shared_ptr<CountGrid> Counted(const PlanePoints& cre, const PlanePoints& cim) const
    {
        auto grid = std::make_shared<CountGrid>(view.inputs, cre, cim, hooks.stop, Kept());
        ComputeAll(grid, pool);
        return grid;
    }

    // The mean of the linear light of a pixel's points' components, which
    // `add`(count, measures, sum) adds up point by point.
    template <typename Add>
    [[nodiscard]] std::array<double, 3> LinearMean(const CountGrid& grid, std::int32_t x, std::int32_t r, Add add) const
    {
        std::array<double, 3> sum{};
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int32_t index = grid.IndexOf(x * n + i, r * n + j);
                add(grid.Peek(index), grid.Measures(index), sum);
            }
        const double points = static_cast<double>(n) * n;
        for (double& s : sum)
            s /= points;
        return sum;
    }

    // The average colour of a pixel's points, in linear light.
    [[nodiscard]] Colour Average(OrbitColours& orbits, const CountGrid& grid, std::int32_t x, std::int32_t r)
    {
        const auto mean = LinearMean(grid, x, r, [&](std::int32_t count, const OrbitMeasures& m, auto& sum) {
            const Colour colour = orbits.Of(count, m);
            for (int k = 0; k < 3; ++k)
                sum[static_cast<std::size_t>(k)] += light.Of(colour, 8 * k);
        });
        return ComposeColour(light.Encoded(mean[0]), light.Encoded(mean[1]), light.Encoded(mean[2]));
    }

    // The same at 16 bits a component, from the points' wide colours.
    [[nodiscard]] WideColour AverageWide(OrbitColours& orbits, const CountGrid& grid, std::int32_t x, std::int32_t r)
    {
        const auto mean = LinearMean(grid, x, r, [&](std::int32_t count, const OrbitMeasures& m, auto& sum) {
            const WideColour colour = orbits.WideOf(count, m);
            for (std::size_t k = 0; k < 3; ++k)
                sum[k] += wideLight->Of(colour[k]);
        });
        return {wideLight->Encoded(mean[0]), wideLight->Encoded(mean[1]), wideLight->Encoded(mean[2])};
    }

    // Colours the pixels `xs` of band rows r0 ... r0 + m - 1 from the grid
    // of their points; for an odd N their counts are their middle points'.
    void ColourPoints(const CountGrid& grid, const std::vector<std::int32_t>& xs, std::int32_t r0, std::int32_t m,
                      OrbitColours& orbits)
    {
        for (std::int32_t r = 0; r < m; ++r)
            for (std::size_t k = 0; k < xs.size(); ++k) {
                const std::size_t i = static_cast<std::size_t>(r0 + r) * static_cast<std::size_t>(view.width) + xs[k];
                const auto column = static_cast<std::int32_t>(k);
                if (n % 2 == 1)
                    counts[i] = grid.Peek(grid.IndexOf(column * n + n / 2, r * n + n / 2));
                PutColour(rgb, i, Average(orbits, grid, column, r));
                if (print.wide)
                    PutWide(wide, i, AverageWide(orbits, grid, column, r));
            }
    }

    // The pixels `xs` of band rows r0 ... r0 + m - 1 (picture rows from y0),
    // a grid of at most about hooks.bandPixels points at a time, so that
    // memory stays bounded whatever the width and N.
    [[nodiscard]] bool SamplePixels(const std::vector<std::int32_t>& xs, std::int32_t r0, std::int32_t m,
                                    std::int32_t y0, OrbitColours& orbits)
    {
        const auto chunk = static_cast<std::size_t>(std::max(1, hooks.bandPixels / (n * n * m)));
        const PlanePoints rowPoints = Points(y0, m, false, n);
        for (std::size_t first = 0; first < xs.size(); first += chunk) {
            const std::vector<std::int32_t> part(xs.begin() + static_cast<std::ptrdiff_t>(first),
                                                 xs.begin()
                                                     + static_cast<std::ptrdiff_t>(std::min(xs.size(), first + chunk)));
            const auto grid = Counted(ColumnsOf(part), rowPoints);
            if (StopAsked(hooks.stop))
                return false;
            ColourPoints(*grid, part, r0, m, orbits);
        }
        return true;
    }

    // One grid of the picture without --adaptive: the pixels' own points of
    // a band of rows (for an even N), or the points of its pixels from
    // `first` to before `last`. They are made and counted in the picture's
    // order, each posted to the workers while the one before it is coloured.
    struct Part {
        std::int32_t row = 0;
        std::int32_t rows = 0;
        bool own = false;
        std::int32_t first = 0;
        std::int32_t last = 0;
        std::shared_ptr<CountGrid> grid{};
    };

    [[nodiscard]] std::int32_t PixelsPerPart(std::int32_t rows) const
    {
        return std::max(1, hooks.bandPixels / (n * n * rows));
    }

    [[nodiscard]] Part Make(std::int32_t row, std::int32_t rows, bool own, std::int32_t first) const
    {
        Part part{row, rows, own, first, own ? view.width : std::min(view.width, first + PixelsPerPart(rows)), nullptr};
        const PlanePoints cre =
            own ? Points(0, view.width, true, 1) : Points(part.first, part.last - part.first, true, n);
        part.grid =
            std::make_shared<CountGrid>(view.inputs, cre, Points(row, rows, false, own ? 1 : n), hooks.stop, Kept());
        return part;
    }

    // The band's first part, for rows from `row` on, bands `step` rows high.
    [[nodiscard]] Part FirstOf(std::int32_t row, std::int32_t step, std::int32_t end) const
    {
        if (row >= end)
            return {row, 0, false, 0, 0, nullptr};
        return Make(row, std::min(step, end - row), n % 2 == 0, 0);
    }

    [[nodiscard]] Part After(const Part& part, std::int32_t step, std::int32_t end) const
    {
        if (part.own)
            return Make(part.row, part.rows, false, 0);
        if (part.last < view.width)
            return Make(part.row, part.rows, false, part.last);
        return FirstOf(part.row + part.rows, step, end);
    }

    void ColourPart(const Part& part, OrbitColours& orbits)
    {
        if (part.own || (n % 2 == 1 && part.first == 0)) {
            counts.resize(static_cast<std::size_t>(part.rows) * static_cast<std::size_t>(view.width));
            rgb.resize(3 * counts.size());
            wide.resize(print.wide ? 3 * counts.size() : 0);
        }
        if (part.own) {
            for (std::int32_t r = 0; r < part.rows; ++r)
                for (std::int32_t x = 0; x < view.width; ++x)
                    counts[static_cast<std::size_t>(r) * static_cast<std::size_t>(view.width) + x] =
                        part.grid->Peek(part.grid->IndexOf(x, r));
            return;
        }
        std::vector<std::int32_t> xs(static_cast<std::size_t>(part.last - part.first));
        for (std::size_t k = 0; k < xs.size(); ++k)
            xs[k] = part.first + static_cast<std::int32_t>(k);
        ColourPoints(*part.grid, xs, 0, part.rows, orbits);
    }

    // Part by part, as bands of a plain picture: a band is handed on once its
    // last part is coloured.
    PictureOutcome RunParts(std::int32_t firstRow, std::int32_t rows, std::int32_t step)
    {
        const std::int32_t end = firstRow + rows;
        OrbitColours orbits = Colours(*colours);
        return Pipelined(
            FirstOf(firstRow, step, end), [&](const Part& part) { return After(part, step, end); },
            [&](const Part& part) {
                ColourPart(part, orbits);
                return part.own || part.last < view.width
                       || HandOn(hooks, HandedBand(part.row, part.rows, view.width, rgb, counts, wide, print));
            });
    }

    // --adaptive: every pixel's own point first, with a row more above and
    // below the band, so that a pixel's neighbours are the same in any band;
    // then the points of the pixels whose colour differs from a neighbour's.
    [[nodiscard]] bool AdaptiveBand(std::int32_t firstRow, std::int32_t rows)
    {
        const std::int32_t top = std::max(0, firstRow - 1), bottom = std::min(view.height, firstRow + rows + 1);
        const auto own = Counted(Points(0, view.width, true, 1), Points(top, bottom - top, false, 1));
        if (StopAsked(hooks.stop))
            return false;
        OrbitColours orbits = Colours(*colours);
        std::vector<Colour> plain(static_cast<std::size_t>(bottom - top) * static_cast<std::size_t>(view.width));
        for (std::int32_t y = top; y < bottom; ++y)
            for (std::int32_t x = 0; x < view.width; ++x) {
                const std::int32_t index = own->IndexOf(x, y - top);
                plain[static_cast<std::size_t>(y - top) * view.width + x] =
                    orbits.Of(own->Peek(index), own->Measures(index));
            }
        counts.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(view.width));
        rgb.resize(3 * counts.size());
        wide.resize(print.wide ? 3 * counts.size() : 0);
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::int32_t y = firstRow + r;
            const auto at = [&](std::int32_t x, std::int32_t row) {
                return plain[static_cast<std::size_t>(row - top) * view.width + x];
            };
            std::vector<std::int32_t> edges;
            for (std::int32_t x = 0; x < view.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(r) * view.width + x;
                counts[i] = own->Peek(own->IndexOf(x, y - top));
                PutColour(rgb, i, at(x, y));
                if (print.wide)
                    PutWide(wide, i, orbits.WideOf(counts[i], own->Measures(own->IndexOf(x, y - top))));
                const Colour here = at(x, y);
                if ((x > 0 && Differs(here, at(x - 1, y))) || (x + 1 < view.width && Differs(here, at(x + 1, y)))
                    || (y > top && Differs(here, at(x, y - 1))) || (y + 1 < bottom && Differs(here, at(x, y + 1))))
                    edges.push_back(x);
            }
            if (!SamplePixels(edges, r, 1, y, orbits))
                return false;
        }
        return true;
    }

    // Colours further apart than this in any component get their points.
    static constexpr std::int64_t AdaptiveThreshold = 8;

    [[nodiscard]] static bool Differs(Colour a, Colour b) noexcept
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const auto ca = static_cast<std::int64_t>((a >> shift) & 0xFF);
            const auto cb = static_cast<std::int64_t>((b >> shift) & 0xFF);
            if (ca - cb > AdaptiveThreshold || cb - ca > AdaptiveThreshold)
                return true;
        }
        return false;
    }

    // The points' columns of the pixels at `xs`, in their order.
    [[nodiscard]] PlanePoints ColumnsOf(const std::vector<std::int32_t>& xs) const
    {
        std::vector<Extended> points;
        for (const std::int32_t x : xs)
            for (std::int32_t i = 0; i < n; ++i)
                points.push_back(view.Cre(x) + offsets[static_cast<std::size_t>(i)] * view.stepX);
        return std::make_shared<const std::vector<Extended>>(std::move(points));
    }

    PictureOutcome Run(std::int32_t firstRow, std::int32_t rows)
    {
        // A band's points, not its pixels, are about hooks.bandPixels, so that
        // a narrow picture's grids stay small too.
        const std::int32_t step = BandRows(view.width * n * n, rows, hooks.bandPixels);
        if (!print.adaptive)
            return RunParts(firstRow, rows, step);
        for (std::int32_t row = firstRow; row < firstRow + rows; row += step) {
            const std::int32_t band = std::min(step, firstRow + rows - row);
            if (!AdaptiveBand(row, band))
                return PictureOutcome::Stopped;
            if (!HandOn(hooks, HandedBand(row, band, view.width, rgb, counts, wide, print)))
                return StopAsked(hooks.stop) ? PictureOutcome::Stopped : PictureOutcome::Refused;
        }
        return StopAsked(hooks.stop) ? PictureOutcome::Stopped : PictureOutcome::Done;
    }
};

}  // namespace

PictureOutcome RenderPictureRows(const PictureView& view, const ColourSettings& s, ColouringState& c,
                                 PaletteSwitches boxes, WorkerPool* pool, std::int32_t firstRow, std::int32_t rows,
                                 const PictureHooks& hooks, const PrintColouring& print)
{
    if (view.width <= 0 || rows <= 0)
        return PictureOutcome::Done;
    PictureOutcome outcome = PictureOutcome::Done;
    if (print.samples > 1) {
        SampledLoop loop{{view, s, c, boxes, pool, hooks, print}};
        outcome = loop.Run(firstRow, rows);
    } else {
        PictureLoop loop{{view, s, c, boxes, pool, hooks, print}};
        outcome = loop.Run(firstRow, rows);
    }
    if (pool != nullptr)
        pool->Post(nullptr);  // the workers leave the last band
    return outcome;
}

PictureOutcome RenderCountedRows(std::int32_t width, const RowCounter& counter, const ColourSettings& s,
                                 ColouringState& c, PaletteSwitches boxes, std::int32_t firstRow, std::int32_t rows,
                                 const PictureHooks& hooks, const PrintColouring& print)
{
    const std::int32_t end = firstRow + rows;
    const std::int32_t step = BandRows(width, rows, hooks.bandPixels);
    std::vector<std::int32_t> counts;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint16_t> wide;
    const auto colours = std::make_unique<ColourCache>(print);
    for (std::int32_t row = firstRow; row < end; row += step) {
        const std::int32_t band = std::min(step, end - row);
        counts.resize(static_cast<std::size_t>(band) * static_cast<std::size_t>(width));
        if (!counter(row, band, counts))
            return PictureOutcome::Stopped;
        ColourCounts(s, c, boxes, *colours, counts, rgb, print, wide);
        if (!HandOn(hooks, HandedBand(row, band, width, rgb, counts, wide, print)))
            return StopAsked(hooks.stop) ? PictureOutcome::Stopped : PictureOutcome::Refused;
    }
    return StopAsked(hooks.stop) ? PictureOutcome::Stopped : PictureOutcome::Done;
}

}  // namespace zorvix
