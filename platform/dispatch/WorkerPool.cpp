#include "platform/dispatch/WorkerPool.h"

#include <stdexcept>

namespace dispatch {

WorkerPool::WorkerPool(std::string name, unsigned threadCount) : name_(std::move(name))
{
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
    changed_.notify_all();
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
    }
    changed_.notify_all();
}

void WorkerPool::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return tasks_.empty() && busy_ == 0; });
}

void WorkerPool::run()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) {
                return; // stopping, and everything accepted has run
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
            ++busy_;
        }
        task();
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        changed_.notify_all();
    }
}

} // namespace dispatch
