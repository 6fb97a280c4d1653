// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// zorvix-render movie: a zoom at a constant speed, drawn frame by frame as
// ordinary stills into numbered picture files or one YUV4MPEG2 stream.

#include <string>
#include <vector>

namespace zorvix {

// The arguments after "movie"; the exit status (exit_status.h).
[[nodiscard]] int RunMovieCommand(const std::vector<std::string>& arguments);

// The progress line: frame `frame` under way, `framesDone` of `frames`
// drawn before it in this run, `frameShare` (0 to 1) of it done.
[[nodiscard]] std::string MovieProgressText(int frame, long long framesDone, long long frames, double frameShare,
                                            double elapsedSeconds);

}  // namespace zorvix
