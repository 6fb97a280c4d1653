// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/movie_command.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "cli/exit_status.h"
#include "cli/movie_options.h"
#include "cli/render_outputs.h"
#include "cli/still_render.h"
#include "cli/stop_signals.h"
#include "picture/y4m_stream.h"

namespace zorvix {
namespace {

// The frames done out of those this run draws, the frame under way and the
// time left: shown at the start of each frame and at most ten times a
// second in between.
class MovieProgress {
public:
    MovieProgress(bool shown, bool terminal, long long frames) : m_line(shown, terminal), m_frames(frames) {}

    // The hooks of frame `frame`, with `done` frames drawn before it.
    StillHooks Frame(int frame, long long done)
    {
        StillHooks hooks;
        hooks.rows = [this, frame, done](long long rowsDone, long long rows) {
            const double share = rows > 0 ? static_cast<double>(rowsDone) / static_cast<double>(rows) : 1.0;
            m_line.Show(MovieProgressText(frame, done, m_frames, share, m_line.Seconds()), rowsDone == 0);
        };
        hooks.reference = [this, frame](long long stepsDone, long long steps) {
            m_line.Show("frame " + std::to_string(frame) + ": reference orbit " + std::to_string(stepsDone) + "/"
                            + std::to_string(steps) + " steps",
                        false);
        };
        return hooks;
    }

    void End() const { m_line.End(); }

private:
    ProgressLine m_line;
    long long m_frames;
};

// What a frame's drawing came to: written, or the status to end with.
using Status = int;

// The line of a stop by SIGINT or SIGTERM during frame `frame`: what of
// the movie is there.
Status StoppedDuring(const StopSignals& stopSignals, int frame, const std::string& kept)
{
    const int signal = stopSignals.Signal();
    return Complain(std::string(signal == SIGTERM ? "terminated" : "interrupted") + " during frame "
                        + std::to_string(frame) + "; " + kept,
                    StatusForSignal(signal));
}

Status EndOfDraw(PictureOutcome outcome, const StopSignals& stopSignals, const std::string& failure, int frame,
                 const std::string& kept)
{
    if (stopSignals.Stopped())
        return StoppedDuring(stopSignals, frame, kept);
    return outcome == PictureOutcome::Done ? ExitWritten : Complain(failure, ExitWriteFailed);
}

// One frame into its own file, which appears only once whole.
Status DrawFrameFile(const RenderOptions& o, int frame, StillHooks hooks, const StopSignals& stopSignals,
                     WorkerPool& pool)
{
    const std::string kept = "it is not written, and the frames written before it are whole";
    Outputs outputs;
    std::string error;
    if (!outputs.Open(o.output, std::string(), &error))
        return Complain(error, ExitBadInput);
    outputs.pictureWriter = PictureWriter(o.type, *outputs.picture, o.width, o.height, o.compression, o.depth);
    if (!outputs.Begin(PictureBytes(o.type, o.width, o.height, o.depth), std::nullopt, &error))
        return Complain(error, ExitWriteFailed);
    hooks.band = [&outputs](const PictureBand& band) { return outputs.Band(band); };
    const PictureOutcome outcome = DrawStill(o, {0, o.height}, hooks, stopSignals.Flag(), pool);
    if (const Status status = EndOfDraw(outcome, stopSignals, outputs.Failure(), frame, kept); status != ExitWritten)
        return status;
    if (!outputs.Finish(&error))
        return stopSignals.Stopped() ? StoppedDuring(stopSignals, frame, kept) : Complain(error, ExitWriteFailed);
    return ExitWritten;
}

// The frames whose files are not there yet: a file there is a whole frame.
std::vector<std::size_t> MissingFrames(const MovieCommand& m)
{
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < m.frameOptions.size(); ++i) {
        std::error_code error;
        if (!std::filesystem::exists(m.frameOptions[i].output, error))
            missing.push_back(i);
    }
    return missing;
}

Status DrawFrameFiles(const MovieCommand& m, const StopSignals& stopSignals, WorkerPool& pool, MovieProgress& bar)
{
    const std::vector<std::size_t> missing = MissingFrames(m);
    for (std::size_t k = 0; k < missing.size(); ++k) {
        const std::size_t i = missing[k];
        const int frame = m.first + static_cast<int>(i);
        if (const Status status =
                DrawFrameFile(m.frameOptions[i], frame, bar.Frame(frame, static_cast<long long>(k)), stopSignals, pool);
            status != ExitWritten)
            return status;
    }
    return ExitWritten;
}

// Every frame of the range into one stream, which appears only once whole
// (standard output takes it as it comes).
Status DrawStream(const MovieCommand& m, const StopSignals& stopSignals, WorkerPool& pool, MovieProgress& bar)
{
    std::string error;
    std::optional<OutputFile> file = OutputFile::Create(m.output, &error);
    if (!file)
        return Complain(error, ExitBadInput);
    const RenderOptions& first = m.frameOptions.front();
    Y4mFrames frames(*file, first.width, first.height);
    if (!frames.Begin(m.rateNumerator, m.rateDenominator))
        return Complain(file->Failure(), ExitWriteFailed);
    const std::string kept =
        file->IsStandardOutput() ? "the stream on standard output ends before it" : "nothing written";
    for (std::size_t i = 0; i < m.frameOptions.size(); ++i) {
        const RenderOptions& o = m.frameOptions[i];
        const int frame = m.first + static_cast<int>(i);
        StillHooks hooks = bar.Frame(frame, static_cast<long long>(i));
        hooks.band = [&frames](const PictureBand& band) { return frames.Band(band); };
        const PictureOutcome outcome = DrawStill(o, {0, o.height}, hooks, stopSignals.Flag(), pool);
        if (const Status status = EndOfDraw(outcome, stopSignals, file->Failure(), frame, kept); status != ExitWritten)
            return status;
        if (!frames.EndFrame())
            return Complain(file->Failure(), ExitWriteFailed);
    }
    if (!file->Commit(&error))
        return stopSignals.Stopped() ? StoppedDuring(stopSignals, m.last, kept) : Complain(error, ExitWriteFailed);
    return ExitWritten;
}

Status DrawMovie(const MovieCommand& m)
{
    // Before any thread or file exists, so that every thread sees the stop
    // and no file can stay behind.
    const StopSignals stopSignals;
    const RenderOptions& first = m.frameOptions.front();
    const bool terminal = isatty(STDERR_FILENO) == 1;
    MovieProgress bar(first.progress || (!first.quiet && terminal), terminal,
                      static_cast<long long>(m.stream ? m.frameOptions.size() : MissingFrames(m).size()));
    // One pool for every frame: all have the same size, and certified
    // frames run threads of their own beside its idle workers.
    WorkerPool pool(StillWorkers(first), WorkerPriority::SameAsCaller);
    const Status status = m.stream ? DrawStream(m, stopSignals, pool, bar) : DrawFrameFiles(m, stopSignals, pool, bar);
    bar.End();
    pool.RequestStop();
    return status;
}

void ListFrames(const MovieCommand& m)
{
    for (std::size_t i = 0; i < m.frameArguments.size(); ++i) {
        std::string line = std::to_string(m.first + static_cast<int>(i));
        for (const std::string& word : m.frameArguments[i])
            line += " " + ShellWord(word);
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

std::string MovieProgressText(int frame, long long framesDone, long long frames, double frameShare,
                              double elapsedSeconds)
{
    const double done = static_cast<double>(framesDone) + frameShare;
    const std::string left =
        done > 0 ? ClockText(elapsedSeconds / done * (static_cast<double>(frames) - done)) : std::string("?:??");
    char text[200];
    std::snprintf(text, sizeof text, "frame %d: %lld/%lld frames done, %3d%% of this one, %s elapsed, %s left", frame,
                  framesDone, frames, static_cast<int>(frameShare * 100), ClockText(elapsedSeconds).c_str(),
                  left.c_str());
    return text;
}

int RunMovieCommand(const std::vector<std::string>& arguments)
{
    const MovieCommand command = ParseMovieCommand(arguments);
    switch (command.action) {
    case MovieCommand::Action::Help: std::printf("%s\n", MovieHelpText().c_str()); return ExitWritten;
    case MovieCommand::Action::Version: std::printf("%s\n", VersionText().c_str()); return ExitWritten;
    case MovieCommand::Action::BadInput: std::fprintf(stderr, "%s\n", command.error.c_str()); return ExitBadInput;
    case MovieCommand::Action::List: ListFrames(command); return ExitWritten;
    default: return DrawMovie(command);
    }
}

}  // namespace zorvix
