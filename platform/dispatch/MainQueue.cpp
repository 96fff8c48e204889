/*
 * Runs application tasks in deadline order on one bound thread, while any thread may submit them.
 * submit stamps each task with a deadline and a rising sequence number under the mutex, then sets
 * the wake flag and calls the wake handler outside the lock. pump snapshots the sequence counter
 * and hands it to runDue, which pops due tasks one at a time and runs each unlocked. runUntilIdle
 * and runFor alternate pumps with jumps of a virtual clock to the next deadline; runUntil sleeps
 * in waitForWork between pumps.
 */
#include "platform/dispatch/MainQueue.h"

#include <cassert>
#include <chrono>
#include <stdexcept>
#include <string>

namespace dispatch {

namespace {

std::mutex currentMutex;
// Created lazily by currentShared. A caller holding the shared pointer keeps a replaced queue
// alive.
std::shared_ptr<MainQueue> currentQueue;

} // namespace

MainQueue::MainQueue(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), mainThread_(std::this_thread::get_id())
{
    if (!clock_) {
        throw std::invalid_argument("MainQueue needs a clock");
    }
}

MainQueue& MainQueue::current()
{
    return *currentShared();
}

std::shared_ptr<MainQueue> MainQueue::currentShared()
{
    std::lock_guard lock(currentMutex);
    if (!currentQueue) {
        // The constructor records the calling thread, so whoever first asks for the queue becomes
        // its main thread.
        currentQueue = std::make_shared<MainQueue>(std::make_shared<RealClock>());
    }
    return currentQueue;
}

std::shared_ptr<MainQueue> MainQueue::setCurrent(std::shared_ptr<MainQueue> queue)
{
    std::lock_guard lock(currentMutex);
    auto previous = std::move(currentQueue);
    currentQueue = std::move(queue);
    return previous;
}

void MainQueue::async(Task task)
{
    submit(clock_->now(), std::move(task));
}

void MainQueue::asyncAfter(double seconds, Task task)
{
    // A negative delay is clamped to zero, so asyncAfter(-1, t) gets the same deadline as
    // async(t).
    submit(clock_->now() + (seconds > 0 ? seconds : 0.0), std::move(task));
}

void MainQueue::submit(double deadline, Task task)
{
    if (!task) {
        throw std::invalid_argument("MainQueue: empty task");
    }
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        // The sequence number breaks ties: Later compares it when two deadlines are equal, so
        // equal deadlines run in submission order.
        tasks_.push(Entry{deadline, nextSequence_++, std::move(task)});
        wakePending_ = true;
        // The handler is copied here and called after unlocking, so a handler that submits or
        // replaces itself does not block on mutex_.
        wake = wakeHandler_;
    }
    posted_.notify_all();
    if (wake) {
        wake();
    }
}

std::size_t MainQueue::runDue(double now, std::uint64_t sequenceLimit)
{
    // Screens, views and controllers live on the main thread; a queue run elsewhere would share them.
    assert(isMainThread() && "main-queue work runs on the thread the queue is bound to");
    std::size_t ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            // Only the head can be due first; a due task submitted after the limit waits for the next
            // pump, and so does everything queued behind it.
            if (tasks_.empty() || tasks_.top().deadline > now || tasks_.top().sequence >= sequenceLimit) {
                return ran;
            }
            // priority_queue exposes only a const top. Just the task is moved out, and deadline
            // and sequence stay as they were, so heap order holds until pop.
            task = std::move(const_cast<Entry&>(tasks_.top()).task);
            tasks_.pop();
        }
        // The task runs without the lock, so it may submit more work. Those submissions get
        // sequences at or above the limit and wait for a later pump.
        task();
        ++ran;
    }
}

std::size_t MainQueue::pump()
{
    std::uint64_t limit;
    {
        std::lock_guard lock(mutex_);
        // If nextSequence_ is 5 here, due tasks numbered 0 to 4 run now, and anything they post
        // (numbered 5 and up) waits.
        limit = nextSequence_;
    }
    return runDue(clock_->now(), limit);
}

bool MainQueue::usesVirtualClock() const
{
    return dynamic_cast<VirtualClock*>(clock_.get()) != nullptr;
}

std::size_t MainQueue::runUntilIdle(double maxSeconds)
{
    auto* virtualClock = dynamic_cast<VirtualClock*>(clock_.get());
    // With maxSeconds 3600 and a virtual clock at 10, deadlines up to 3610 are reached; a task due
    // at 4000 stays queued.
    const double horizon = clock_->now() + maxSeconds;
    std::size_t total = 0;
    for (;;) {
        std::size_t ran;
        while ((ran = pump()) > 0) {
            total += ran;
        }
        // On a real clock this call never waits for future deadlines; it returns once nothing due
        // is left.
        if (!virtualClock) {
            return total;
        }
        std::optional<double> next;
        {
            std::lock_guard lock(mutex_);
            if (!tasks_.empty()) {
                next = tasks_.top().deadline;
            }
        }
        if (!next || *next > horizon) {
            return total;
        }
        if (*next > virtualClock->now()) {
            virtualClock->setNow(*next);
        }
    }
}

void MainQueue::runFor(double seconds)
{
    auto* virtualClock = dynamic_cast<VirtualClock*>(clock_.get());
    if (!virtualClock) {
        throw std::logic_error("MainQueue::runFor needs a virtual clock");
    }
    if (seconds < 0) {
        throw std::invalid_argument("MainQueue::runFor: negative duration " + std::to_string(seconds));
    }
    const double target = virtualClock->now() + seconds;
    for (;;) {
        while (pump() > 0) {
        }
        std::optional<double> next;
        {
            std::lock_guard lock(mutex_);
            if (!tasks_.empty()) {
                next = tasks_.top().deadline;
            }
        }
        if (!next || *next > target) {
            break;
        }
        if (*next > virtualClock->now()) {
            virtualClock->setNow(*next);
        }
    }
    // Time always ends exactly at the target. For example, runFor(5) starting from 2 leaves the
    // clock at 7 even if the last task was due at 4.
    virtualClock->setNow(target);
    while (pump() > 0) {
    }
}

bool MainQueue::runUntil(const std::function<bool()>& predicate, double timeoutSeconds)
{
    using std::chrono::steady_clock;
    // The timeout is real time even with a virtual clock, which this loop never advances.
    const auto deadline = steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(
                                                    std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        while (pump() > 0) {
        }
        if (predicate()) {
            return true;
        }
        const auto left = std::chrono::duration<double>(deadline - steady_clock::now()).count();
        if (left <= 0) {
            return false;
        }
        double wait = left;
        // On a real clock the sleep is capped at the next deadline, so a timed task runs on time.
        // Virtual deadlines never come due while sleeping, so only a submit or the timeout ends
        // the wait.
        if (!usesVirtualClock()) {
            if (auto next = secondsUntilNextTask()) {
                wait = std::min(wait, *next);
            }
        }
        waitForWork(wait);
    }
}

std::optional<double> MainQueue::secondsUntilNextTask() const
{
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) {
        return std::nullopt;
    }
    const double left = tasks_.top().deadline - clock_->now();
    // An overdue task reports 0 rather than a negative wait.
    return left > 0 ? left : 0.0;
}

void MainQueue::waitForWork(double maxSeconds)
{
    std::unique_lock lock(mutex_);
    posted_.wait_for(lock, std::chrono::duration<double>(maxSeconds > 0 ? maxSeconds : 0.0),
                     [&] { return wakePending_; });
    // Clearing the flag after waiting means a submit that arrived before this call still ends the
    // wait at once, and each wait consumes the submits seen so far.
    wakePending_ = false;
}

void MainQueue::setWakeHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    wakeHandler_ = std::move(handler);
}

bool MainQueue::isMainThread() const
{
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == mainThread_;
}

void MainQueue::bindToCurrentThread()
{
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

std::size_t MainQueue::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

} // namespace dispatch
