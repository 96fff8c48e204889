/*
 * Helpers that start one background backend call (a query find, an object save or a file fetch)
 * and pump the current main queue until its completion has run, bounded by waitSeconds of real
 * time. Each helper shares a heap outcome and an inCall flag with the completion. The flag is true
 * while the background call is being made and is cleared as soon as it returns, so a completion
 * invoked synchronously inside the call is recorded as such. The returned copy carries the
 * completion count, whether the completion ran on the main thread, and the results.
 */
#pragma once

#include "platform/backend/File.h"
#include "platform/backend/Object.h"
#include "platform/backend/Query.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>
#include <memory>

namespace backend::testing {

// Runs one background call and pumps the main queue until its completion ran (real time, bounded).
// Each records whether the completion ran on the main thread and whether it ran inside the call.
struct Outcome {
    // Counts completions, so a test can check it was called exactly once.
    int calls = 0;
    bool onMainThread = false;
    bool ranInsideCall = false;
};

struct FindOutcome : Outcome {
    std::optional<std::vector<Object>> objects;
    std::optional<Error> error;
};

struct SaveOutcome : Outcome {
    bool success = false;
    std::optional<Error> error;
};

struct FetchOutcome : Outcome {
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<Error> error;
};

// Seconds passed to runUntil; a hung call fails the expectation instead of blocking the suite.
constexpr double waitSeconds = 30.0;

inline FindOutcome findAndWait(const Query& query)
{
    auto& main = dispatch::MainQueue::current();
    // Held by shared pointers, not on the stack, because the completion may still run after this
    // function has returned when runUntil gives up first.
    auto outcome = std::make_shared<FindOutcome>();
    auto inCall = std::make_shared<bool>(true);
    query.findObjectsInBackground([&main, outcome, inCall](auto objects, auto error) {
        ++outcome->calls;
        outcome->onMainThread = main.isMainThread();
        // Still true only if the completion ran before findObjectsInBackground returned, since the
        // flag is cleared straight after that call.
        outcome->ranInsideCall = *inCall;
        outcome->objects = std::move(objects);
        outcome->error = std::move(error);
    });
    *inCall = false;
    // On timeout runUntil returns false, and the outcome comes back with calls at 0 and empty
    // results.
    EXPECT_TRUE(main.runUntil([&] { return outcome->calls > 0; }, waitSeconds)) << "no completion";
    return *outcome;
}

inline SaveOutcome saveAndWait(Object object)
{
    auto& main = dispatch::MainQueue::current();
    auto outcome = std::make_shared<SaveOutcome>();
    auto inCall = std::make_shared<bool>(true);
    object.saveInBackground([&main, outcome, inCall](bool success, std::optional<Error> error) {
        ++outcome->calls;
        outcome->onMainThread = main.isMainThread();
        outcome->ranInsideCall = *inCall;
        outcome->success = success;
        outcome->error = std::move(error);
    });
    *inCall = false;
    EXPECT_TRUE(main.runUntil([&] { return outcome->calls > 0; }, waitSeconds)) << "no completion";
    return *outcome;
}

inline FetchOutcome fetchAndWait(const File& file)
{
    auto& main = dispatch::MainQueue::current();
    auto outcome = std::make_shared<FetchOutcome>();
    auto inCall = std::make_shared<bool>(true);
    file.getDataInBackground([&main, outcome, inCall](auto data, auto error) {
        ++outcome->calls;
        outcome->onMainThread = main.isMainThread();
        outcome->ranInsideCall = *inCall;
        outcome->data = std::move(data);
        outcome->error = std::move(error);
    });
    *inCall = false;
    EXPECT_TRUE(main.runUntil([&] { return outcome->calls > 0; }, waitSeconds)) << "no completion";
    return *outcome;
}

} // namespace backend::testing
