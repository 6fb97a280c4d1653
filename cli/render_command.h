// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// zorvix-render: one picture of a view written to a file, with no window,
// no display and no desktop libraries.

#include <string>
#include <vector>

namespace zorvix {

inline constexpr int ExitWritten = 0;
inline constexpr int ExitWriteFailed = 1;
inline constexpr int ExitBadInput = 2;       // nothing written
inline constexpr int ExitInterrupted = 130;  // SIGINT (Ctrl+C); nothing written
inline constexpr int ExitTerminated = 143;   // SIGTERM; nothing written

class StopSignals;

// The arguments after the program's name; the exit status. A first
// argument "stitch" joins parts instead.
[[nodiscard]] int RunRenderCommand(const std::vector<std::string>& arguments);

// One line on standard error after the program's name; returns `status`.
int Complain(const std::string& text, int status);

// The line and status for a stop by SIGINT or SIGTERM.
int StoppedBy(const StopSignals& stopSignals);

// The progress line: percentage, a bar, rows done, time elapsed and the
// estimate of the time left.
[[nodiscard]] std::string ProgressText(long long rowsDone, long long rows, double elapsedSeconds);

}  // namespace zorvix
