// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A request to stop, set by one thread and seen by every thread of a job
// between two pixels. Nothing is published through it, so relaxed loads do;
// results are handed over by other means (a joined thread, a filled slot).

#include <atomic>

namespace zorvix {

using StopFlag = std::atomic<bool>;

// Whether a stop has been asked for; a null flag never asks.
[[nodiscard]] inline bool StopAsked(const StopFlag* flag) noexcept
{
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace zorvix
