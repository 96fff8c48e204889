#include "platform/dispatch/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>

namespace dispatch {

namespace {

// Unfinished tasks of every pool, for callers that wait for all background work (a headless run
// holds its virtual clock still until the answers are in).
struct Outstanding {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t count = 0;
};

Outstanding& outstanding()
{
    static Outstanding shared;
    return shared;
}

// Background work waits for the main thread, never the other way round: a batch thread that is woken
// does not take the processor from the thread that woke it (the main thread handing over a decode would
// otherwise often stop for the whole decode), and is placed where a processor is free instead.
void yieldToTheMainThread()
{
    sched_param parameters{};
    parameters.sched_priority = 0;
    (void)pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameters);
}

void adjustOutstanding(bool added)
{
    auto& all = outstanding();
    {
        std::lock_guard lock(all.mutex);
        all.count = added ? all.count + 1 : all.count - 1;
    }
    if (!added) {
        all.changed.notify_all();
    }
}

} // namespace

WorkerPool::WorkerPool(std::string name, unsigned threadCount) : name_(std::move(name))
{
    // Made before any pool, the count outlives static pools that finish their tasks at exit.
    (void)outstanding();
    if (threadCount == 0) {
        throw std::invalid_argument("WorkerPool '" + name_ + "' needs at least one thread");
    }
    for (unsigned i = 0; i < threadCount; ++i) {
        threads_.emplace_back([this] { run(); });
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workAvailable_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

WorkerPool& WorkerPool::shared()
{
    static WorkerPool pool("background", 4);
    return pool;
}

void WorkerPool::async(Task task)
{
    if (!task) {
        throw std::invalid_argument("WorkerPool '" + name_ + "': empty task");
    }
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            throw std::logic_error("WorkerPool '" + name_ + "' is shutting down");
        }
        tasks_.push_back(std::move(task));
        adjustOutstanding(true);
    }
    // One task, one thread: waking them all would have the rest go back to sleep at once.
    workAvailable_.notify_one();
}

void WorkerPool::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return tasks_.empty() && busy_ == 0; });
}

void WorkerPool::run()
{
    yieldToTheMainThread();
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            workAvailable_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) {
                return; // stopping, and everything accepted has run
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
            ++busy_;
        }
        task();
        // What the task held goes before the pool reports it done, so waiting for idle also waits for that.
        task = nullptr;
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        idle_.notify_all();
        adjustOutstanding(false);
    }
}

std::size_t WorkerPool::outstandingTasks()
{
    auto& all = outstanding();
    std::lock_guard lock(all.mutex);
    return all.count;
}

bool WorkerPool::waitUntilAllIdle(double maxSeconds)
{
    auto& all = outstanding();
    std::unique_lock lock(all.mutex);
    const auto timeout = std::chrono::duration<double>(std::clamp(maxSeconds, 0.0, 86400.0));
    return all.changed.wait_for(lock, timeout, [&] { return all.count == 0; });
}

} // namespace dispatch
