// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `zorvix render ARGS...` is zorvix-render ARGS..., run from the same
// installation (or build folder) in place of this process, so that its
// output and exit status are the command's own.

namespace zorvix {

// Returns only when zorvix-render cannot be started, with status 127 after
// one line on standard error.
[[nodiscard]] int RunRenderProgram(int argc, char* argv[]);

// `zorvix --help` and `zorvix --version`; -1 for any other first argument.
[[nodiscard]] int RunProgramOption(const char* argument);

}  // namespace zorvix
