// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// zorvix-render: one picture of a view written to a file, with no window,
// no display and no desktop libraries.

#include <string>
#include <vector>

#include "cli/exit_status.h"

namespace zorvix {

// The arguments after the program's name; the exit status (exit_status.h).
// A first argument "stitch" joins parts instead.
[[nodiscard]] int RunRenderCommand(const std::vector<std::string>& arguments);

// The progress line: percentage, a bar, rows done, time elapsed and the
// estimate of the time left.
[[nodiscard]] std::string ProgressText(long long rowsDone, long long rows, double elapsedSeconds);

}  // namespace zorvix
