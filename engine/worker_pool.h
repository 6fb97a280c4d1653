// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small pool of worker threads that all run the one task posted last.
// Posting a task drops the one before it: its workers leave it at their next
// step and take up the new one. Tasks are shared, so a dropped task lives
// until the last worker is out of it; the pool joins every worker before it
// is destroyed.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zorvix {

class PoolTask {
public:
    virtual ~PoolTask() = default;

    // Run by every worker at once; returns when nothing is left to claim or
    // the task has been dropped. Must check Dropped() between its steps.
    virtual void Work() noexcept = 0;

    [[nodiscard]] bool Dropped() const noexcept { return m_dropped.load(std::memory_order_relaxed); }

private:
    friend class WorkerPool;
    std::atomic<bool> m_dropped{false};
};

// The window's workers yield the processor to the thread that posts their
// tasks, which has events to run between pixels; a batch render's main
// thread counts beside its workers and has no events, so they run alike.
enum class WorkerPriority : std::uint8_t { BelowCaller, SameAsCaller };

class WorkerPool {
public:
    // No threads at all is allowed: callers of a task then do all its work.
    explicit WorkerPool(unsigned threads, WorkerPriority priority = WorkerPriority::BelowCaller);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // One worker per core.
    [[nodiscard]] static unsigned DefaultThreads() noexcept;

    [[nodiscard]] unsigned Size() const noexcept { return static_cast<unsigned>(m_threads.size()); }

    // Makes `task` the workers' task, dropping the one before it. Posting the
    // current task again does nothing; after Stop() nothing is posted.
    void Post(const std::shared_ptr<PoolTask>& task);

    [[nodiscard]] bool IsCurrent(const PoolTask* task) const noexcept
    {
        return m_current.load(std::memory_order_acquire) == task;
    }

    // Drops the current task and joins every worker.
    void Stop();

    // Drops the current task and asks every worker to leave, without waiting
    // for them: the caller goes on while they wind down, and Stop() or the
    // destructor joins them. Nothing is posted afterwards.
    void RequestStop();

private:
    void Run(const std::stop_token& stop, WorkerPriority priority);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::shared_ptr<PoolTask> m_task;  // guarded by m_mutex
    std::uint64_t m_generation = 0;    // guarded by m_mutex; counts posts
    bool m_stopped = false;            // guarded by m_mutex
    std::atomic<const PoolTask*> m_current{nullptr};
    std::vector<std::jthread> m_threads;
};

}  // namespace zorvix
