// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/render_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "cli/movie_command.h"
#include "cli/render_options.h"
#include "cli/render_outputs.h"
#include "cli/still_render.h"
#include "cli/stitch_command.h"
#include "cli/stop_signals.h"
#include "colouring/random_source.h"
#include "deep/certified_picture.h"
#include "picture/part_file.h"
#include "picture/picture_render.h"

namespace zorvix {
namespace {

// The rows drawn, and before them the reference orbit of certified counts.
class ProgressBar {
public:
    ProgressBar(bool shown, bool terminal, long long rows) : m_line(shown, terminal), m_rows(rows) {}

    void Update(long long rowsDone)
    {
        m_line.Show(ProgressText(rowsDone, m_rows, m_line.Seconds()), rowsDone >= m_rows);
    }

    // Before the rows: the reference orbit, in steps.
    void Reference(long long done, long long of)
    {
        m_line.Show("reference orbit: " + std::to_string(done) + "/" + std::to_string(of) + " steps", false);
    }

    void End() const { m_line.End(); }

private:
    ProgressLine m_line;
    long long m_rows;
};

ExactView ExactViewOf(const RenderOptions& o)
{
    ExactView v;
    v.kind = o.view.FractalKind;
    v.re = *o.exact.centreRe;
    v.im = *o.exact.centreIm;
    v.halfWidth = *o.exact.halfWidth;
    v.halfHeight = *o.exact.halfHeight;
    v.z0re = *o.exact.z0Re;
    v.z0im = *o.exact.z0Im;
    v.nmax = o.view.Nmax;
    v.width = o.width;
    v.height = o.height;
    return v;
}

// Certified counts, on the main thread and the workers alike. A pixel no
// precision could decide is counted -1: black, and so in --counts.
PictureOutcome DrawCertified(const RenderOptions& o, BandRange range, ColouringState& c, const PictureHooks& hooks,
                             const StillHooks& still)
{
    CertifiedPicture picture(ExactViewOf(o), o.threads + 1, hooks.stop, [&still](std::int64_t done, std::int64_t of) {
        if (still.reference)
            still.reference(done, of);
    });
    const RowCounter counter = [&picture](std::int32_t firstRow, std::int32_t rows, std::span<std::int32_t> out) {
        return picture.CountRows(firstRow, rows, out);
    };
    const PictureOutcome outcome =
        RenderCountedRows(o.width, counter, RenderColours(o), c, o.boxes, range.firstRow, range.rows, hooks, o.print);
    const std::uint64_t undecided = picture.Counts().undecided;
    if (outcome == PictureOutcome::Done && undecided > 0)
        std::fprintf(stderr,
                     "%s: %llu pixels could not be decided at up to %ld bits; they are black, and -1 in --counts\n",
                     ProgramName, static_cast<unsigned long long>(undecided), 16L * picture.Precision());
    return outcome;
}

// The whole picture counted once, for --histogram, before it is drawn:
// memory holds the histogram and a band, never the picture.
PictureOutcome CountHistogramOf(const RenderOptions& o, const StopFlag& stop, WorkerPool& pool,
                                CountHistogram& histogram)
{
    ColouringState c = RenderColouring(o.view.Nmax, o.seed.value_or(0));
    PictureHooks hooks;
    hooks.stop = &stop;
    hooks.band = [&histogram, &o](const PictureBand& band) {
        histogram.Add(band.counts, o.view.Nmax);
        return true;
    };
    const PictureOutcome outcome =
        RenderPictureRows(RenderView(o), RenderColours(o), c, o.boxes, &pool, 0, o.height, hooks);
    histogram.Finish();
    return outcome;
}

// The band and progress hooks of a still drawn into its files.
PictureOutcome Draw(const RenderOptions& o, BandRange range, Outputs& outputs, const StopFlag& stop, WorkerPool& pool)
{
    const bool terminal = isatty(STDERR_FILENO) == 1;
    ProgressBar bar(o.progress || (!o.quiet && terminal), terminal, range.rows);
    StillHooks hooks;
    hooks.band = [&outputs](const PictureBand& band) { return outputs.Band(band); };
    hooks.rows = [&bar](long long rowsDone, long long) { bar.Update(rowsDone); };
    hooks.reference = [&bar](long long done, long long of) { bar.Reference(done, of); };
    const PictureOutcome outcome = DrawStill(o, range, hooks, stop, pool);
    bar.End();
    return outcome;
}

// The whole picture with its own writer, or one band as a part; the sizes
// of the files where they are known.
struct Plan {
    BandRange range;
    std::optional<std::uint64_t> pictureBytes;
    std::optional<std::uint64_t> countsBytes;
};

Plan Prepare(const RenderOptions& o, Outputs& outputs)
{
    if (!o.band) {
        outputs.pictureWriter = PictureWriter(o.type, *outputs.picture, o.width, o.height, o.compression, o.depth);
        return {{0, o.height}, PictureBytes(o.type, o.width, o.height, o.depth), CountsBytes(o.width, o.height)};
    }
    PartHeader header{.program = VersionText(),
                      .width = o.width,
                      .height = o.height,
                      .band = o.band->band,
                      .bands = o.band->bands,
                      .range = BandOf(o.height, o.band->band, o.band->bands),
                      .counts = !o.counts.empty(),
                      .options = PixelOptionsText(o),
                      .bits = o.depth};
    outputs.pictureWriter = PartWriter(*outputs.picture, header);
    return {header.range, header.FileBytes(), std::nullopt};
}

int Render(const RenderOptions& o)
{
    // Before any thread or file exists, so that every thread sees the stop
    // and no file can stay behind.
    const StopSignals stopSignals;
    Outputs outputs;
    std::string error;
    if (!outputs.Open(o.output, o.band ? std::string() : o.counts, &error))
        return Complain(error, ExitBadInput);
    const Plan plan = Prepare(o, outputs);
    if (!outputs.Begin(plan.pictureBytes, plan.countsBytes, &error))
        return Complain(error, ExitWriteFailed);
    // Certified counts run threads of their own.
    WorkerPool pool(o.certified ? 0 : StillWorkers(o), WorkerPriority::SameAsCaller);
    const PictureOutcome outcome = Draw(o, plan.range, outputs, stopSignals.Flag(), pool);
    // The workers wind down while the files are finished; the pool joins them on the way out.
    pool.RequestStop();
    if (stopSignals.Stopped())
        return StoppedBy(stopSignals);
    if (outcome == PictureOutcome::Refused)
        return Complain(outputs.Failure(), ExitWriteFailed);
    if (!outputs.Finish(&error))
        return stopSignals.Stopped() ? StoppedBy(stopSignals) : Complain(error, ExitWriteFailed);
    return ExitWritten;
}

}  // namespace

std::string ClockText(double seconds)
{
    const long long s = std::llround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

void ProgressLine::Show(const std::string& line, bool always)
{
    const Clock::time_point now = Clock::now();
    if (!m_shown || (!always && m_reported && now - m_last < std::chrono::milliseconds(100)))
        return;
    m_reported = true;
    m_last = now;
    std::fprintf(stderr, m_terminal ? "\r%s\033[K" : "%s\n", line.c_str());
    std::fflush(stderr);
}

void ProgressLine::End() const
{
    if (m_shown && m_terminal && m_reported)
        std::fputs("\n", stderr);
}

double ProgressLine::Seconds() const
{
    return std::chrono::duration<double>(Clock::now() - m_start).count();
}

unsigned StillWorkers(const RenderOptions& o) noexcept
{
    // A small picture is done before a worker would have started.
    constexpr long long PixelsPerWorker = 1 << 14;
    const long long pixels = static_cast<long long>(o.width) * o.height;
    return static_cast<unsigned>(std::min<long long>(o.threads, (pixels - 1) / PixelsPerWorker));
}

PictureOutcome DrawStill(const RenderOptions& o, BandRange range, const StillHooks& still, const StopFlag& stop,
                         WorkerPool& pool)
{
    PrintColouring print = o.print;
    CountHistogram histogram;
    if (o.histogram) {
        if (const PictureOutcome counted = CountHistogramOf(o, stop, pool, histogram); counted != PictureOutcome::Done)
            return counted;
        print.histogram = &histogram;
    }
    ColouringState c = RenderColouring(o);
    PictureHooks hooks;
    hooks.stop = &stop;
    // Nothing overlaps the last band's stragglers, colouring and encoding:
    // a small picture comes in eight bands or more, so that they stay
    // short; a large one in bands of the usual size.
    const long long pixels = static_cast<long long>(o.width) * range.rows;
    hooks.bandPixels = static_cast<std::int32_t>(std::clamp<long long>(pixels / 8, 1 << 14, hooks.bandPixels));
    hooks.band = still.band;
    hooks.progress = [&still, range](std::int32_t rowsDone) {
        if (still.rows)
            still.rows(rowsDone - range.firstRow, range.rows);
    };
    hooks.progress(range.firstRow);
    if (o.certified) {
        // Certified pixels cost far more: bands of a few thousand keep the bar moving.
        hooks.bandPixels = 1 << 12;
        return DrawCertified(o, range, c, hooks, still);
    }
    return RenderPictureRows(RenderView(o), RenderColours(o), c, o.boxes, &pool, range.firstRow, range.rows, hooks,
                             print);
}

std::string ProgressText(long long rowsDone, long long rows, double elapsedSeconds)
{
    constexpr int BarWidth = 30;
    const double done = rows > 0 ? static_cast<double>(rowsDone) / static_cast<double>(rows) : 1.0;
    const int filled = static_cast<int>(done * BarWidth);
    const std::string left = rowsDone > 0 ? ClockText(elapsedSeconds / done - elapsedSeconds) : std::string("?:??");
    char text[200];
    std::snprintf(text, sizeof text, "%3d%% [%s%s] %lld/%lld rows, %s elapsed, %s left", static_cast<int>(done * 100),
                  std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(BarWidth - filled), '.').c_str(), rowsDone, rows,
                  ClockText(elapsedSeconds).c_str(), left.c_str());
    return text;
}

int RunRenderCommand(const std::vector<std::string>& arguments)
{
    if (!arguments.empty() && arguments.front() == "stitch")
        return RunStitchCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (!arguments.empty() && arguments.front() == "movie")
        return RunMovieCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    const RenderCommand command = ParseRenderCommand(arguments);
    switch (command.action) {
    case RenderCommand::Action::Help: std::printf("%s\n", RenderHelpText().c_str()); return ExitWritten;
    case RenderCommand::Action::Version: std::printf("%s\n", VersionText().c_str()); return ExitWritten;
    case RenderCommand::Action::BadInput: std::fprintf(stderr, "%s\n", command.error.c_str()); return ExitBadInput;
    default: return Render(command.options);
    }
}

}  // namespace zorvix
