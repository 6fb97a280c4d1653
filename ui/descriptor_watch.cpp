// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/descriptor_watch.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zorvix {

// Runs a background thread that polls a set of descriptors and raises an atomic flag when one is
// ready. Watch and Rearm change the shared state under the mutex, lower the flag and wake the
// thread, which takes a fresh copy of the set for each poll. m_watched is touched without the
// lock, so Watch and Watches belong on one calling thread.
DescriptorWatch::DescriptorWatch() : m_control(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_control < 0) {
        std::perror("eventfd");
        std::abort();  // without it the watch could never be stopped
    }
    m_thread = std::jthread([this](const std::stop_token& stop) { Loop(stop); });
}

DescriptorWatch::~DescriptorWatch()
{
    m_thread.request_stop();
    // The stop request ends a wait on the condition variable but not a blocked poll(), which needs
    // the poke. The descriptor is closed after the join because the loop still uses it until then.
    Poke();
    m_thread.join();
    close(m_control);
}

void DescriptorWatch::Poke() noexcept
{
    const std::uint64_t one = 1;
    while (write(m_control, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool DescriptorWatch::Watches(const std::vector<pollfd>& descriptors) const noexcept
{
    if (descriptors.size() != m_watched.size())
        return false;
    for (std::size_t k = 0; k < descriptors.size(); ++k)
        if (descriptors[k].fd != m_watched[k].fd || descriptors[k].events != m_watched[k].events)
            return false;
    return true;
}

void DescriptorWatch::Watch(std::vector<pollfd> descriptors)
{
    m_watched = descriptors;
    {
        const std::lock_guard lock(m_mutex);
        m_set = std::move(descriptors);
        m_armed = true;
        m_ready.store(false, std::memory_order_release);
    }
    // The thread may be asleep in either of two places: the notify reaches the condition wait, the
    // poke reaches poll().
    m_changed.notify_one();
    Poke();
}

void DescriptorWatch::Rearm()
{
    {
        const std::lock_guard lock(m_mutex);
        m_armed = true;
        m_ready.store(false, std::memory_order_release);
    }
    m_changed.notify_one();
    Poke();
}

void DescriptorWatch::Loop(const std::stop_token& stop)
{
    std::vector<pollfd> fds;
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [this] { return m_armed && !m_set.empty(); }))
                return;
            // Copied so that poll() can block without holding the mutex, which Watch and Rearm
            // need.
            fds = m_set;
        }
        fds.push_back({m_control, POLLIN, 0});
        const int ready = poll(fds.data(), fds.size(), -1);
        if (ready < 0)
            continue;  // EINTR: poll again
        if ((fds.back().revents & POLLIN) != 0) {
            // The set changed, the watch was re-armed, or it is to stop:
            // start over with what is current.
            std::uint64_t pokes = 0;
            // Reading resets the counter, so pokes merge: two before this read yield 2 and cause
            // one restart. Left unread, it would end every later poll at once.
            [[maybe_unused]] const ssize_t got = read(m_control, &pokes, sizeof pokes);
            continue;
        }
        const std::lock_guard lock(m_mutex);
        m_armed = false;
        m_ready.store(true, std::memory_order_release);
    }
}

}  // namespace zorvix
