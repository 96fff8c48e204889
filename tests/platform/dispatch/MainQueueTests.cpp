/*
 * Tests the dispatch layer. MainQueue orders tasks by deadline and then by submission, runs them
 * under a virtual or a real clock, and lets running tasks schedule more. It refuses virtual
 * stepping on a real clock and, in debug builds, stops when pumped off its bound thread.
 * WorkerPool runs tasks off the calling thread under batch scheduling, lets go of their captures
 * before reporting idle, and finishes accepted work before its destructor returns.
 * VirtualMainQueue installs a virtual-clock queue as current for its scope.
 */
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

using dispatch::MainQueue;

namespace {

// Records task names in the order they run. Each task captures the recorder by pointer, so it must
// outlive the queued work.
struct Recorder {
    std::vector<std::string> events;
    dispatch::Task add(std::string name)
    {
        return [this, name] { events.push_back(name); };
    }
};

} // namespace

TEST(MainQueue, RunsByDeadlineThenSubmissionOrder)
{
    testsupport::VirtualMainQueue main;
    Recorder r;
    main.queue().asyncAfter(2.0, r.add("late"));
    main.queue().asyncAfter(0.5, r.add("half-a"));
    main.queue().async(r.add("now-1"));
    main.queue().asyncAfter(0.5, r.add("half-b"));
    main.queue().async(r.add("now-2"));
    main.queue().asyncAfter(-1.0, r.add("negative-is-now"));

    // At time 0 pump runs only what is due: the two immediate tasks, then the negative delay,
    // treated as now and run last because it was submitted last.
    main.queue().pump();
    EXPECT_EQ(r.events, (std::vector<std::string>{"now-1", "now-2", "negative-is-now"}));

    // Nothing is due by 0.49. The step to 0.5 runs both half-second tasks in submission order,
    // half-a before half-b.
    main.runFor(0.49);
    EXPECT_EQ(r.events.size(), 3u);
    main.runFor(0.01);
    EXPECT_EQ(r.events, (std::vector<std::string>{"now-1", "now-2", "negative-is-now", "half-a", "half-b"}));
    // runUntilIdle leaves the virtual clock at the last deadline, 2.0, not beyond it.
    main.runUntilIdle();
    EXPECT_EQ(r.events.back(), "late");
    EXPECT_DOUBLE_EQ(main.clock().now(), 2.0);
}

TEST(MainQueue, TasksSeeTheTimeTheyWereDueAtAndMayScheduleMore)
{
    testsupport::VirtualMainQueue main;
    std::vector<double> seen;
    // The inner task is due at 1.5 + 3.0 = 4.5, counted from when its parent ran. runFor still
    // ends with the clock at 10.0, although no task was due then.
    main.queue().asyncAfter(1.5, [&] {
        seen.push_back(main.clock().now());
        main.queue().asyncAfter(3.0, [&] { seen.push_back(main.clock().now()); });
    });
    main.runFor(10.0);
    EXPECT_EQ(seen, (std::vector<double>{1.5, 4.5}));
    EXPECT_DOUBLE_EQ(main.clock().now(), 10.0);
}

TEST(MainQueue, PumpDoesNotRunWorkPostedDuringItself)
{
    testsupport::VirtualMainQueue main;
    int runs = 0;
    // Each run posts itself again. Each pump returns 1 because the repost waits for the next pump,
    // so a self-reposting task cannot keep one pump busy forever.
    std::function<void()> again = [&] {
        ++runs;
        main.queue().async(again);
    };
    main.queue().async(again);
    EXPECT_EQ(main.queue().pump(), 1u);
    EXPECT_EQ(main.queue().pump(), 1u);
    EXPECT_EQ(runs, 2);
}

TEST(MainQueue, RunForRefusesARealClock)
{
    // runFor steps virtual time, so on a real clock it throws logic_error.
    MainQueue queue(std::make_shared<dispatch::RealClock>());
    EXPECT_THROW(queue.runFor(1.0), std::logic_error);
}

TEST(MainQueue, RunUntilWaitsForPostsFromOtherThreadsOnBothClocks)
{
    // The worker posts after 20 ms, so on either clock runUntil must keep waiting for posts from
    // another thread rather than return as soon as the queue is empty.
    for (bool virtualClock : {true, false}) {
        std::shared_ptr<dispatch::Clock> clock;
        if (virtualClock) {
            clock = std::make_shared<dispatch::VirtualClock>();
        } else {
            clock = std::make_shared<dispatch::RealClock>();
        }
        MainQueue queue(clock);
        std::atomic<bool> ranOnMain{false};
        bool done = false;
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            queue.async([&] {
                ranOnMain = queue.isMainThread();
                done = true;
            });
        });
        EXPECT_TRUE(queue.runUntil([&] { return done; }, 5.0)) << "virtual clock: " << virtualClock;
        EXPECT_TRUE(ranOnMain);
        worker.join();
        // With a condition that never holds, runUntil returns false once its 0.05-second bound
        // passes.
        EXPECT_FALSE(queue.runUntil([] { return false; }, 0.05));
    }
}

TEST(MainQueue, RealClockDelaysRunWhenDue)
{
    MainQueue queue(std::make_shared<dispatch::RealClock>());
    bool fired = false;
    // A 30 ms delay is not yet due at the first pump; runUntil then waits in real time until it
    // is.
    queue.asyncAfter(0.03, [&] { fired = true; });
    queue.pump();
    EXPECT_FALSE(fired);
    EXPECT_TRUE(queue.runUntil([&] { return fired; }, 5.0));
}

TEST(MainQueue, CurrentIsReplaceable)
{
    // Building a VirtualMainQueue makes its queue current, and destroying it restores the
    // previously current shared queue.
    auto before = MainQueue::currentShared();
    {
        testsupport::VirtualMainQueue main;
        EXPECT_EQ(&MainQueue::current(), &main.queue());
    }
    EXPECT_EQ(MainQueue::currentShared(), before);
}

// Off the calling thread, as batch threads that never take the processor from the thread that woke
// them (the caller's own scheduling stays as it was); waiting for the pool sees every task finished.
// Tasks hold screens and views, which only the main thread may touch or let go of.
TEST(MainQueueDeathTest, DebugBuildsStopAQueueRunOffItsThread)
{
    // The threadsafe style re-executes the test binary for the death check, because the statement
    // starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death is expected only in debug builds; in other builds the off-thread pump simply runs.
    EXPECT_DEBUG_DEATH(
        {
            dispatch::MainQueue queue(std::make_shared<dispatch::VirtualClock>());
            queue.async([] {});
            std::thread([&] { queue.pump(); }).join();
        },
        "main-queue work runs on the thread the queue is bound to");
}

// A pool is idle only once what its tasks held is let go of, so whoever waits for it finds them gone.
TEST(WorkerPool, IdleMeansTheTasksCapturesAreReleased)
{
    // Slow to let go of, so that a pool reporting idle first is caught.
    struct SlowRelease {
        std::atomic<bool>* released;
        ~SlowRelease()
        {
            // The 100 ms sleep in the destructor means that a pool reporting idle before dropping
            // the task's captures would leave released still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            *released = true;
        }
    };
    std::atomic<bool> released = false;
    dispatch::WorkerPool pool("test", 1);
    pool.async([held = std::make_shared<SlowRelease>(&released)] {});
    pool.waitUntilIdle();
    EXPECT_TRUE(released);
}

TEST(WorkerPool, RunsOffTheCallingThreadAndFinishesAcceptedWorkBeforeJoining)
{
    std::atomic<int> count{0};
    std::atomic<bool> sawCaller{false};
    std::atomic<bool> sawOtherPolicy{false};
    const auto caller = std::this_thread::get_id();
    // Recorded so that afterwards the calling thread's scheduling policy can be shown to be
    // unchanged by creating the pool's threads.
    const int callerPolicy = sched_getscheduler(0);
    {
        dispatch::WorkerPool pool("test", 4);
        for (int i = 0; i < 50; ++i) {
            pool.async([&] {
                if (std::this_thread::get_id() == caller) {
                    sawCaller = true;
                }
                // Every task must run under SCHED_BATCH.
                if (sched_getscheduler(0) != SCHED_BATCH) {
                    sawOtherPolicy = true;
                }
                ++count;
            });
        }
        pool.waitUntilIdle();
        EXPECT_EQ(count, 50) << "waited for the pool";
        // These are posted after the wait and never waited for, so the pool's destructor at the
        // closing brace must finish them, bringing count to 100.
        for (int i = 0; i < 50; ++i) {
            pool.async([&] { ++count; });
        }
    }
    EXPECT_EQ(count, 100);
    EXPECT_FALSE(sawCaller);
    EXPECT_FALSE(sawOtherPolicy) << "background work could take the processor from the main thread";
    EXPECT_EQ(sched_getscheduler(0), callerPolicy);
}

TEST(WorkerPool, WaitingForAllPoolsEndsWhenTheirLastTaskHasFinished)
{
    // waitUntilAllIdle and outstandingTasks are static and span every pool. The second pool's task
    // blocks on gate, held by the test, so the first wait times out.
    dispatch::WorkerPool first("first", 1), second("second", 1);
    std::mutex gate;
    std::unique_lock held(gate);
    std::atomic<int> finished{0};
    first.async([&] { ++finished; });
    second.async([&] {
        std::lock_guard wait(gate); // blocked until the test lets it go
        ++finished;
    });
    EXPECT_FALSE(dispatch::WorkerPool::waitUntilAllIdle(0.05)) << "a task of the second pool still runs";
    // At least 1, not exactly 1, because the first pool's task may or may not have finished by
    // now.
    EXPECT_GE(dispatch::WorkerPool::outstandingTasks(), 1u);
    held.unlock();
    EXPECT_TRUE(dispatch::WorkerPool::waitUntilAllIdle(10));
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(dispatch::WorkerPool::outstandingTasks(), 0u);
}
