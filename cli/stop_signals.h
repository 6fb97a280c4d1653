// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT and SIGTERM as a stop request that every thread sees.
//
// A signal sent to a process goes to any one of its threads that does not
// block it. A worker deep in a counting loop that takes it may not run the
// handler until much later (under ThreadSanitizer, not until its next call
// into the C library), so the stop would depend on which thread the kernel
// picks. Instead every thread blocks both signals, and one thread of their
// own reads them from a signalfd and sets a flag that the render checks
// between pixels.

#include <atomic>
#include <csignal>
#include <thread>

#include "engine/stop_flag.h"

namespace zorvix {

class StopSignals {
public:
    // Blocks SIGINT and SIGTERM in the calling thread, and so in every thread
    // it starts from now on, and starts watching for them. Create it before
    // any worker thread and before any file is opened.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Set by the first SIGINT or SIGTERM; lives as long as this object.
    [[nodiscard]] const StopFlag& Flag() const noexcept { return m_stop; }
    [[nodiscard]] bool Stopped() const noexcept { return m_stop.load(std::memory_order_acquire); }
    // 0 until a signal came; then SIGINT or SIGTERM, whichever came first.
    [[nodiscard]] int Signal() const noexcept { return m_signal.load(std::memory_order_acquire); }

private:
    void Watch();

    sigset_t m_oldMask{};
    int m_signals = -1;  // signalfd of SIGINT and SIGTERM
    int m_wake = -1;     // eventfd: the watcher is no longer needed
    StopFlag m_stop{false};
    std::atomic<int> m_signal{0};
    std::jthread m_watcher;
};

// The usual status of a program ended by a signal: 128 + its number.
[[nodiscard]] constexpr int StatusForSignal(int signal) noexcept
{
    return 128 + signal;
}

}  // namespace zorvix
