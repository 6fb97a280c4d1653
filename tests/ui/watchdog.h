// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends the test program with a message when a guarded step has not finished in
// time. A step stuck in a system call, such as opening a pipe that has no
// writer, cannot be stopped from the event loop, so a thread of its own keeps
// watch and a regression fails instead of hanging the whole run.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

namespace zorvix::testing_support {

class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what)
        : m_thread([limit, what = std::move(what)](std::stop_token stop) {
              std::mutex mutex;
              std::condition_variable_any woken;
              std::unique_lock lock(mutex);
              (void)woken.wait_for(lock, stop, limit, [] { return false; });  // wakes early only on a stop
              if (stop.stop_requested())
                  return;
              std::fprintf(stderr, "\nFAILED: still blocked after %lld s: %s\n", static_cast<long long>(limit.count()),
                           what.c_str());
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          })
    {}

private:
    std::jthread m_thread;  // asked to stop and joined when the guarded step is over
};

}  // namespace zorvix::testing_support
