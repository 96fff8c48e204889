#pragma once

#include "platform/dispatch/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <thread>
#include <vector>

namespace dispatch {

using Task = std::function<void()>;

/*
 * The main queue: the one place where application code runs.
 *
 * 1. Every task has a deadline on the queue's clock and a submission number. `async` uses "now",
 *    `asyncAfter` adds its delay. Tasks run in deadline order, ties in submission order.
 * 2. Any thread may submit; only the main thread runs tasks (pump and the run* calls; debug builds
 *    assert it). What a task captures is released on the main thread after it ran, so a worker hands
 *    a completion over by moving it into the task it submits, keeping no copy of its own: the copy a
 *    worker keeps would be the last owner of a screen closed meanwhile.
 * 3. `pump` runs the tasks that are due and were submitted before it started, so a task that keeps
 *    re-posting itself cannot trap the caller; the run* calls repeat pumps until their condition holds.
 * 4. With a virtual clock, time moves only in `runFor` and `runUntilIdle`, which step the clock from
 *    deadline to deadline so that each task sees the time it was due at.
 * 5. A front end sleeps in `waitForWork` and can be woken from other threads through the wake handler.
 */
class MainQueue {
public:
    explicit MainQueue(std::shared_ptr<Clock> clock);
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // The process-wide queue. Replaceable (tests, the headless runner); the first use creates one on
    // the real clock, bound to the calling thread.
    static MainQueue& current();
    static std::shared_ptr<MainQueue> currentShared();
    static std::shared_ptr<MainQueue> setCurrent(std::shared_ptr<MainQueue> queue);

    void async(Task task);
    void asyncAfter(double seconds, Task task);

    std::size_t pump();
    // Runs everything due; on a virtual clock also jumps to each later deadline until no task is left
    // or `maxSeconds` of virtual time have passed. Returns the number of tasks run.
    std::size_t runUntilIdle(double maxSeconds = 3600.0);
    // Virtual clock only: moves time forward by `seconds`, running each task at its deadline.
    void runFor(double seconds);
    // Pumps until `predicate` holds or `timeoutSeconds` of real time pass, sleeping between posts.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);

    std::optional<double> secondsUntilNextTask() const;
    // Sleeps until a task is submitted (since the previous wait returned) or `maxSeconds` pass.
    void waitForWork(double maxSeconds);
    void setWakeHandler(std::function<void()> handler);

    bool isMainThread() const;
    void bindToCurrentThread();
    double now() const { return clock_->now(); }
    Clock& clock() { return *clock_; }
    bool usesVirtualClock() const;
    std::size_t pendingCount() const;

private:
    struct Entry {
        double deadline;
        std::uint64_t sequence;
        Task task;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const
        {
            return a.deadline != b.deadline ? a.deadline > b.deadline : a.sequence > b.sequence;
        }
    };

    void submit(double deadline, Task task);
    std::size_t runDue(double now, std::uint64_t sequenceLimit);

    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::priority_queue<Entry, std::vector<Entry>, Later> tasks_;
    std::uint64_t nextSequence_ = 0;
    bool wakePending_ = false; // a submit since the last waitForWork returned
    std::function<void()> wakeHandler_;
    std::thread::id mainThread_;
};

} // namespace dispatch
