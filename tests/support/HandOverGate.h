#pragma once

#include "platform/dispatch/MainQueue.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace testsupport {

/*
 * Stops a worker inside its hand-over to the main queue until the main thread has run what it handed
 * over: the moment at which a worker that kept its own copy of a completion becomes the last owner of
 * what the completion holds. `token()` is such a holding, and says on which thread it was let go of.
 */
class HandOverGate {
public:
    explicit HandOverGate(dispatch::MainQueue& queue);
    ~HandOverGate();
    HandOverGate(const HandOverGate&) = delete;
    HandOverGate& operator=(const HandOverGate&) = delete;

    // Give it to a completion only: the test keeps no copy.
    std::shared_ptr<void> token();
    // Waits for a worker's post, runs the main queue, lets the worker go and waits until every worker
    // pool is idle. False when no worker posted within `timeoutSeconds`.
    bool runHandOver(double timeoutSeconds = 10);
    // The thread on which the token was let go of; none while it is held.
    std::optional<std::thread::id> releasedOn() const;
    // runHandOver, then whether the token was let go of on the main thread; says what went wrong.
    testing::AssertionResult handsOverAndReleasesOnTheMainThread();

private:
    dispatch::MainQueue& queue_;
    const std::thread::id mainThread_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool posted_ = false;
    bool ran_ = false;
    std::optional<std::thread::id> releasedOn_;
};

} // namespace testsupport
