// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// zorvix-render stitch OUTPUT PART...: the parts of one picture, made band
// by band on many machines, joined into the picture one machine would have
// made, byte for byte. Every part is checked before a byte is written, and
// its rows against their checksum as they are copied; a missing, repeated,
// foreign, truncated or damaged part is refused and nothing is written.

#include <string>
#include <vector>

namespace zorvix {

// The arguments after "stitch"; the exit status.
[[nodiscard]] int RunStitchCommand(const std::vector<std::string>& arguments);

}  // namespace zorvix
