// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// zorvix-render's exit statuses, and the one line it writes when it ends
// with anything but a file written.

#include <string>

namespace zorvix {

inline constexpr int ExitWritten = 0;
inline constexpr int ExitWriteFailed = 1;
inline constexpr int ExitBadInput = 2;       // nothing written
inline constexpr int ExitInterrupted = 130;  // SIGINT (Ctrl+C); nothing written
inline constexpr int ExitTerminated = 143;   // SIGTERM; nothing written

class StopSignals;

// One line on standard error after the program's name; returns `status`.
int Complain(const std::string& text, int status);

// The line and status for a stop by SIGINT or SIGTERM.
int StoppedBy(const StopSignals& stopSignals);

}  // namespace zorvix
