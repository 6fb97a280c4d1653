// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/worker_pool.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace zorvix {

WorkerPool::WorkerPool(unsigned threads, WorkerPriority priority)
{
    m_threads.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        m_threads.emplace_back([this, priority](const std::stop_token& stop) { Run(stop, priority); });
}

WorkerPool::~WorkerPool()
{
    Stop();
}

unsigned WorkerPool::DefaultThreads() noexcept
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

void WorkerPool::Post(const std::shared_ptr<PoolTask>& task)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped || (task && m_task == task && !task->Dropped()))
            return;
        if (m_task)
            m_task->m_dropped.store(true, std::memory_order_relaxed);
        if (task)
            task->m_dropped.store(false, std::memory_order_relaxed);
        m_task = task;
        ++m_generation;
        m_current.store(task.get(), std::memory_order_release);
    }
    m_wake.notify_all();
}

void WorkerPool::RequestStop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        if (m_task)
            m_task->m_dropped.store(true, std::memory_order_relaxed);
        m_task.reset();
        m_current.store(nullptr, std::memory_order_release);
    }
    for (std::jthread& t : m_threads)
        t.request_stop();
}

void WorkerPool::Stop()
{
    RequestStop();
    for (std::jthread& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

namespace {

// Workers yield the processor to the thread that posts their tasks: when that
// thread has events to run between pixels, the window's responsiveness comes
// first and the workers take whatever time is left. (On Linux a thread's
// niceness is its own.)
void LowerThisThreadsPriority() noexcept
{
#if defined(__linux__)
    static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5));
#endif
}

}  // namespace

void WorkerPool::Run(const std::stop_token& stop, WorkerPriority priority)
{
    if (priority == WorkerPriority::BelowCaller)
        LowerThisThreadsPriority();
    std::uint64_t seen = 0;
    for (;;) {
        std::shared_ptr<PoolTask> task;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [&] { return m_generation != seen; }))
                return;  // stop requested
            seen = m_generation;
            task = m_task;
        }
        if (task)
            task->Work();
    }
}

}  // namespace zorvix
