// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stop_signals.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace zorvix {
namespace {

sigset_t StopSet() noexcept
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// A second signal ends the program at once, the usual way: the watcher lets
// the default action through to itself, the one thread not blocking it.
void LetTheNextSignalEndTheProgram() noexcept
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Waits until one of `fds` is readable; false on any failure but an interruption.
bool WaitReadable(pollfd* fds, nfds_t count) noexcept
{
    for (;;) {
        if (poll(fds, count, -1) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

}  // namespace

StopSignals::StopSignals()
{
    const sigset_t set = StopSet();
    m_signals = signalfd(-1, &set, SFD_CLOEXEC);
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_signals < 0 || m_wake < 0)
        return;  // out of descriptors: the signals keep their usual effect
    pthread_sigmask(SIG_BLOCK, &set, &m_oldMask);
    m_watcher = std::jthread([this] { Watch(); });
}

StopSignals::~StopSignals()
{
    if (!m_watcher.joinable()) {
        close(m_signals);
        close(m_wake);
        return;
    }
    const std::uint64_t one = 1;
    static_cast<void>(write(m_wake, &one, sizeof one));
    m_watcher.join();
    close(m_signals);
    close(m_wake);
    // A signal still pending now came after the render's last look at the
    // flag; with the old mask back it takes its usual effect.
    pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}

void StopSignals::Watch()
{
    pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_signals, POLLIN, 0}};
    while (WaitReadable(fds, 2) && (fds[0].revents & POLLIN) == 0) {
        signalfd_siginfo info{};
        if (read(m_signals, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
            continue;
        m_signal.store(static_cast<int>(info.ssi_signo), std::memory_order_release);
        m_stop.store(true, std::memory_order_release);
        LetTheNextSignalEndTheProgram();
        fds[1].fd = -1;  // poll ignores it from now on
    }
}

}  // namespace zorvix
