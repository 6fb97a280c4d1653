// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/exit_status.h"

#include <cstdio>

#include "cli/render_options.h"
#include "cli/stop_signals.h"

namespace zorvix {

// Turns an early end into one line on standard error and a status the caller can return directly;
// the assertion keeps the two signal constants equal to what StatusForSignal computes.
static_assert(ExitInterrupted == StatusForSignal(SIGINT) && ExitTerminated == StatusForSignal(SIGTERM));

int Complain(const std::string& text, int status)
{
    std::fprintf(stderr, "%s: %s\n", ProgramName, text.c_str());
    return status;
}

int StoppedBy(const StopSignals& stopSignals)
{
    const int signal = stopSignals.Signal();
    return Complain(signal == SIGTERM ? "terminated; nothing written" : "interrupted; nothing written",
                    StatusForSignal(signal));
}

}  // namespace zorvix
