#pragma once

#include "platform/dispatch/MainQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dispatch {

// Background threads for work that must stay off the main thread (transfers, encoding, file writes).
// They run as batch threads, which never take the processor from the main thread when it wakes them.
// Destruction finishes the queued work before joining, so nothing that was accepted is dropped.
class WorkerPool {
public:
    WorkerPool(std::string name, unsigned threadCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    static WorkerPool& shared();

    void async(Task task);
    // Blocks until every task submitted so far has finished.
    void waitUntilIdle();

    // Tasks accepted by any pool of the process and not yet finished.
    static std::size_t outstandingTasks();
    // Blocks until no pool holds an unfinished task or `maxSeconds` pass; true when none is left.
    static bool waitUntilAllIdle(double maxSeconds);
    const std::string& name() const { return name_; }

private:
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable workAvailable_; // for the pool's threads
    std::condition_variable idle_;          // for waitUntilIdle
    std::deque<Task> tasks_;
    unsigned busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace dispatch
