/*
 * Holds the first worker that posts to the main queue inside that post, until the test has run the
 * main queue. The worker still holds its copy of the completion while the main thread runs the
 * posted task, so `releasedOn` then shows which thread let go of the token last. `posted_` and
 * `ran_`, under `mutex_` and `changed_`, pass the two sides between the worker and the test.
 */
#include "tests/support/HandOverGate.h"

#include "platform/dispatch/WorkerPool.h"

#include <chrono>

namespace testsupport {

HandOverGate::HandOverGate(dispatch::MainQueue& queue) : queue_(queue)
{
    // The wake handler runs on the posting thread, after the task is queued.
    queue_.setWakeHandler([this] {
        // A post from the main thread itself is never held, since holding it would block the
        // thread that has to run the queue.
        if (std::this_thread::get_id() == mainThread_) {
            return;
        }
        std::unique_lock lock(mutex_);
        // Only the first worker post is held; any later post passes straight through.
        if (posted_) {
            return;
        }
        posted_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return ran_; });
    });
}

HandOverGate::~HandOverGate()
{
    {
        std::lock_guard lock(mutex_);
        // Setting `ran_` before waiting frees a worker that is still held, without which
        // `waitUntilAllIdle` would wait on it until the timeout.
        ran_ = true;
    }
    changed_.notify_all();
    (void)dispatch::WorkerPool::waitUntilAllIdle(10);
    // The handler is cleared only after the workers are idle, so no worker is left to call it once
    // the gate is gone.
    queue_.setWakeHandler({});
}

std::shared_ptr<void> HandOverGate::token()
{
    // The deleter records the thread that drops the last copy, after freeing the byte it owns.
    return std::shared_ptr<void>(new char, [this](char* value) {
        delete value;
        std::lock_guard lock(mutex_);
        releasedOn_ = std::this_thread::get_id();
    });
}

bool HandOverGate::runHandOver(double timeoutSeconds)
{
    bool posted;
    {
        std::unique_lock lock(mutex_);
        posted = changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [this] { return posted_; });
    }
    // The queue runs even after a timeout, so whatever was posted still runs before the gate
    // returns false.
    queue_.runUntilIdle();
    {
        std::lock_guard lock(mutex_);
        ran_ = true;
    }
    changed_.notify_all();
    (void)dispatch::WorkerPool::waitUntilAllIdle(timeoutSeconds);
    // A second run picks up whatever the freed worker posted after it was let go.
    queue_.runUntilIdle();
    return posted;
}

std::optional<std::thread::id> HandOverGate::releasedOn() const
{
    std::lock_guard lock(mutex_);
    return releasedOn_;
}

testing::AssertionResult HandOverGate::handsOverAndReleasesOnTheMainThread()
{
    if (!runHandOver()) {
        return testing::AssertionFailure() << "no worker handed anything over";
    }
    const auto thread = releasedOn();
    if (!thread) {
        return testing::AssertionFailure() << "the completion is still held";
    }
    if (*thread != mainThread_) {
        return testing::AssertionFailure() << "released on a worker";
    }
    return testing::AssertionSuccess();
}

} // namespace testsupport
