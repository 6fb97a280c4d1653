#pragma once
// `zorvix render`: one picture of a view written to a file, with no window
// and no display.

#include <string>

namespace zorvix {

inline constexpr int ExitWritten = 0;
inline constexpr int ExitWriteFailed = 1;
inline constexpr int ExitBadInput = 2;      // nothing written
inline constexpr int ExitInterrupted = 130;  // SIGINT (Ctrl+C); nothing written
inline constexpr int ExitTerminated = 143;   // SIGTERM; nothing written

// argv[1] is "render". Creates the one QCoreApplication; no QApplication
// must exist, so that no platform plugin is ever loaded.
[[nodiscard]] int RunRenderCommand(int argc, char* argv[]);

// `zorvix --help` and `zorvix --version`; -1 for any other first argument.
[[nodiscard]] int RunProgramOption(const char* argument);

// The progress line: percentage, a bar, rows done, time elapsed and the
// estimate of the time left.
[[nodiscard]] std::string ProgressText(int rowsDone, int rows, double elapsedSeconds);

}  // namespace zorvix
