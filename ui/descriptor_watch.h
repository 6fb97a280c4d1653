// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thread that sleeps in poll() on a set of file descriptors and raises a
// flag once one of them is ready, so that another thread learns of it with a
// load instead of a poll() of its own (about 1.4 us on the development
// machine). After a raised flag the watch waits until it is re-armed, so a
// descriptor that stays ready costs no spinning.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

namespace zorvix {

class DescriptorWatch {
public:
    DescriptorWatch();
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    // Watches these descriptors from now on, for the events each names, and
    // re-arms the watch.
    void Watch(std::vector<pollfd> descriptors);
    // Lowers the flag and watches again.
    void Rearm();

    // Set once a watched descriptor was ready after the last Watch or Rearm.
    [[nodiscard]] bool Ready() const noexcept { return m_ready.load(std::memory_order_acquire); }
    // Whether Watch has been given these descriptors and events, in this order.
    [[nodiscard]] bool Watches(const std::vector<pollfd>& descriptors) const noexcept;

private:
    void Loop(const std::stop_token& stop);
    void Poke() noexcept;

    std::atomic<bool> m_ready{false};
    int m_control = -1;             // an eventfd that ends the watcher's poll when the set changes
    std::vector<pollfd> m_watched;  // the caller's copy, to compare with
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<pollfd> m_set;  // guarded by m_mutex
    bool m_armed = false;       // guarded by m_mutex
    std::jthread m_thread;      // last: it starts once the members exist
};

}  // namespace zorvix
