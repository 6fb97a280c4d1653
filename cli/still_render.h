// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One still's pixels, band by band: what zorvix-render draws for a picture
// and for each frame of a movie, so that a frame is the still of its options.

#include <chrono>
#include <functional>
#include <string>

#include "cli/render_options.h"
#include "engine/stop_flag.h"
#include "engine/worker_pool.h"
#include "picture/picture_render.h"

namespace zorvix {

struct StillHooks {
    std::function<bool(const PictureBand&)> band;  // false stops the render (a write failed)
    std::function<void(long long rowsDone, long long rows)> rows;
    // Certified counts' reference orbit, in steps, before the rows.
    std::function<void(long long stepsDone, long long steps)> reference;
};

// The workers to count beside the main thread for the options' picture with
// the x87 kernel; certified counts run threads of their own.
[[nodiscard]] unsigned StillWorkers(const RenderOptions& options) noexcept;

// Rows `range` of the options' picture, coloured, handed to `hooks.band`
// from the top; `pool` holds StillWorkers(options) workers or none.
[[nodiscard]] PictureOutcome DrawStill(const RenderOptions& options, BandRange range, const StillHooks& hooks,
                                       const StopFlag& stop, WorkerPool& pool);

// "m:ss", or "h:mm:ss" from an hour on, for the progress lines.
[[nodiscard]] std::string ClockText(double seconds);

// A progress line on standard error: on a terminal one line redrawn in
// place, elsewhere (with --progress) a line per report; at most ten a
// second, but for the reports shown `always`.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    ProgressLine(bool shown, bool terminal) : m_shown(shown), m_terminal(terminal) {}

    void Show(const std::string& line, bool always);
    // Ends a line left open on a terminal.
    void End() const;
    // Since the line was made.
    [[nodiscard]] double Seconds() const;

private:
    bool m_shown;
    bool m_terminal;
    bool m_reported = false;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_last{};
};

}  // namespace zorvix
