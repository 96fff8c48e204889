/*
 * Tests a notification centre that asks for permission through a prompt, keeps the answer in a
 * file in a temporary folder, and answers later requests, and new centres on the same folder, from
 * that file. Each completion fills an Outcome under its mutex on whatever thread the centre uses.
 * It then posts an empty task, so the main thread waiting in runUntil wakes and checks again. The
 * request and settingsOf helpers also record whether the completion ran on the main thread, which
 * the tests expect it not to. The later tests drive an alert-based prompt over a screen fixture by
 * tapping its buttons.
 */
#include "platform/services/NotificationCenter.h"
#include "platform/services/ScriptedAuthorizationPrompt.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using services::AuthorizationStatus;
using services::NotificationCenter;
using services::NotificationSettings;
using services::ScriptedAuthorizationPrompt;

// Options are combined with bitwise OR; the same value is what is asked for and what a granted
// answer must leave enabled.
constexpr services::AuthorizationOptions badgeAndAlert =
    services::authorizationOptionBadge | services::authorizationOptionAlert;

// What one completion saw, written from the centre's thread and read on the main thread.
struct Outcome {
    // Guards every field while a completion writes them from the centre's thread; the test thread
    // reads them after wait has seen done.
    std::mutex mutex;
    bool done = false;
    bool granted = false;
    std::optional<foundation::Error> error;
    NotificationSettings settings;
    // Starts true, so a completion that never records its thread fails the background-thread
    // checks instead of passing them.
    bool ranOnMainThread = true;

    bool finished()
    {
        std::lock_guard lock(mutex);
        return done;
    }
    // Called last by a completion: the main thread sleeps in runUntil until something is posted.
    void finish(dispatch::MainQueue& queue)
    {
        {
            std::lock_guard lock(mutex);
            // Set in its own scope so the lock is released before the wake-up task is posted.
            done = true;
        }
        queue.async([] {});
    }
};

// Each test gets its own virtual main queue and temporary folder; every centre made here keeps its
// answer at dir / fileName.
class NotificationCenterTest : public testing::Test {
protected:
    std::shared_ptr<NotificationCenter> makeCenter(std::shared_ptr<ScriptedAuthorizationPrompt> prompt)
    {
        return std::make_shared<NotificationCenter>(dir.path() / NotificationCenter::fileName,
                                                    std::move(prompt));
    }

    void request(NotificationCenter& center, Outcome& outcome)
    {
        // Taken on the test thread before the request, so the completion can compare its own
        // thread against it.
        const auto mainThread = std::this_thread::get_id();
        auto& queue = main.queue();
        // Outcome and queue are captured by reference, so every caller waits on the outcome before
        // it goes out of scope.
        center.requestAuthorization(
            badgeAndAlert, [&outcome, &queue, mainThread](bool granted, const auto& error) {
                {
                    std::lock_guard lock(outcome.mutex);
                    outcome.granted = granted;
                    outcome.error = error;
                    outcome.ranOnMainThread = std::this_thread::get_id() == mainThread;
                }
                outcome.finish(queue);
            });
    }

    NotificationSettings settingsOf(NotificationCenter& center)
    {
        Outcome outcome;
        const auto mainThread = std::this_thread::get_id();
        auto& queue = main.queue();
        center.getNotificationSettings([&outcome, &queue, mainThread](const NotificationSettings& settings) {
            {
                std::lock_guard lock(outcome.mutex);
                outcome.settings = settings;
                outcome.ranOnMainThread = std::this_thread::get_id() == mainThread;
            }
            outcome.finish(queue);
        });
        // EXPECT rather than ASSERT because this helper returns a value; on a timeout it returns
        // default-constructed settings.
        EXPECT_TRUE(wait(outcome));
        EXPECT_FALSE(outcome.ranOnMainThread) << "settings must arrive on a background thread";
        return outcome.settings;
    }

    bool wait(Outcome& outcome)
    {
        // Runs queued tasks for at most 10 seconds and returns false if the outcome is still
        // unfinished.
        return main.queue().runUntil([&] { return outcome.finished(); }, 10.0);
    }

    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory dir;
};

TEST_F(NotificationCenterTest, FirstRequestAsksOnceAndTheAnswerIsRemembered)
{
    struct Case {
        bool allowed;
        AuthorizationStatus status;
        services::AuthorizationOptions enabled;
    };
    for (const Case c : {Case{true, AuthorizationStatus::authorized, badgeAndAlert},
                         Case{false, AuthorizationStatus::denied, 0}}) {
        SCOPED_TRACE(c.allowed);
        // Both cases share one folder, so the first case's remembered answer is removed before the
        // second starts.
        std::filesystem::remove(dir / NotificationCenter::fileName);
        auto prompt = std::make_shared<ScriptedAuthorizationPrompt>(c.allowed);
        auto center = makeCenter(prompt);
        EXPECT_EQ(settingsOf(*center).authorizationStatus, AuthorizationStatus::notDetermined);

        Outcome first;
        request(*center, first);
        ASSERT_TRUE(wait(first));
        EXPECT_EQ(first.granted, c.allowed);
        EXPECT_FALSE(first.error);
        EXPECT_FALSE(first.ranOnMainThread) << "the authorization completion must run off the main thread";
        EXPECT_EQ(prompt->askedOptions(), std::vector<services::AuthorizationOptions>{badgeAndAlert});

        // A new centre on the same data folder (the next launch) answers from the file.
        auto nextPrompt = std::make_shared<ScriptedAuthorizationPrompt>(!c.allowed);
        auto next = makeCenter(nextPrompt);
        Outcome again;
        request(*next, again);
        ASSERT_TRUE(wait(again));
        EXPECT_EQ(again.granted, c.allowed);
        // The next prompt would give the opposite answer, so zero asks together with an unchanged
        // answer show that it came from the file.
        EXPECT_EQ(nextPrompt->askCount(), 0);

        const auto settings = settingsOf(*next);
        EXPECT_EQ(settings.authorizationStatus, c.status);
        EXPECT_EQ(settings.enabledOptions, c.enabled);
        // The description shows the status as its integer value, so "authorizationStatus: "
        // followed by that number must appear in it.
        EXPECT_NE(
            settings.description().find("authorizationStatus: " + std::to_string(static_cast<int>(c.status))),
            std::string::npos)
            << settings.description();
    }
}

TEST_F(NotificationCenterTest, RequestsWhileTheQuestionIsOpenShareOneAnswer)
{
    // With no scripted answer, the question stays open until respond is called, which leaves room
    // for a second request to arrive.
    auto prompt = std::make_shared<ScriptedAuthorizationPrompt>();
    auto center = makeCenter(prompt);
    Outcome first, second;
    request(*center, first);
    request(*center, second);
    ASSERT_TRUE(main.queue().runUntil([&] { return prompt->hasPendingQuestion(); }, 10.0));
    // Drains the queue so any second question the centre would ask has been made before the count
    // is checked.
    main.runUntilIdle();
    EXPECT_EQ(prompt->askCount(), 1);

    prompt->respond(true);
    ASSERT_TRUE(wait(first));
    ASSERT_TRUE(wait(second));
    EXPECT_TRUE(first.granted);
    EXPECT_TRUE(second.granted);
    EXPECT_EQ(prompt->askCount(), 1);
}

TEST_F(NotificationCenterTest, NobodyToAskLeavesTheStatusOpenAndReportsAnError)
{
    auto prompt = std::make_shared<ScriptedAuthorizationPrompt>();
    auto center = makeCenter(prompt);
    Outcome failed;
    request(*center, failed);
    ASSERT_TRUE(main.queue().runUntil([&] { return prompt->hasPendingQuestion(); }, 10.0));
    // An error answer must not be stored: the status stays notDetermined, so the next request asks
    // again and the count reaches 2.
    prompt->respond(foundation::Error{"no window to ask on"});
    ASSERT_TRUE(wait(failed));
    EXPECT_FALSE(failed.granted);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(settingsOf(*center).authorizationStatus, AuthorizationStatus::notDetermined);

    Outcome later;
    request(*center, later);
    ASSERT_TRUE(main.queue().runUntil([&] { return prompt->hasPendingQuestion(); }, 10.0));
    prompt->respond(true);
    ASSERT_TRUE(wait(later));
    EXPECT_TRUE(later.granted);
    EXPECT_EQ(prompt->askCount(), 2);
}

TEST_F(NotificationCenterTest, DamagedFileCountsAsNoAnswer)
{
    // Truncated JSON with a string status; the centre must treat it as having no answer rather
    // than fail.
    std::ofstream(dir / NotificationCenter::fileName) << "{\"authorizationStatus\": \"yes\"";
    auto prompt = std::make_shared<ScriptedAuthorizationPrompt>(true);
    auto center = makeCenter(prompt);
    EXPECT_EQ(settingsOf(*center).authorizationStatus, AuthorizationStatus::notDetermined);
    Outcome outcome;
    request(*center, outcome);
    ASSERT_TRUE(wait(outcome));
    EXPECT_TRUE(outcome.granted);
    EXPECT_EQ(prompt->askCount(), 1);
    EXPECT_EQ(settingsOf(*center).authorizationStatus, AuthorizationStatus::authorized);
}

} // namespace

#include "platform/services/AlertAuthorizationPrompt.h"
#include "platform/ui/AlertController.h"
#include "tests/platform/services/ScreenFixture.h"

namespace {

TEST(AlertAuthorizationPrompt, AsksWithAnAlertOverTheTopScreen)
{
    struct Case {
        std::string tapped;
        bool granted;
    };
    // A new screen and folder for each case keep the first case's stored answer from being reused
    // by the second.
    for (const auto& c : {Case{"Allow", true}, Case{"Don't Allow", false}}) {
        SCOPED_TRACE(c.tapped);
        servicestest::ScreenFixture screen;
        testsupport::TemporaryDirectory dir;
        auto center = std::make_shared<NotificationCenter>(
            dir / NotificationCenter::fileName, std::make_shared<services::AlertAuthorizationPrompt>());
        Outcome outcome;
        auto& queue = screen.main.queue();
        center->requestAuthorization(badgeAndAlert, [&](bool granted, const auto& error) {
            {
                std::lock_guard lock(outcome.mutex);
                outcome.granted = granted;
                outcome.error = error;
            }
            outcome.finish(queue);
        });
        std::shared_ptr<ui::AlertController> alert;
        ASSERT_TRUE(queue.runUntil(
            [&] {
                // Assigns inside the predicate so the alert found is kept once the loop stops.
                return (alert = std::dynamic_pointer_cast<ui::AlertController>(
                            screen.window->topViewController())) != nullptr;
            },
            10.0));
        EXPECT_EQ(alert->title(), "\u201cWallpapers\u201d Would Like to Send You Notifications");
        EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"Don't Allow", "Allow"}));
        ASSERT_TRUE(alert->tapAction(c.tapped));
        // Lets the work that follows the tap run before the completion is waited on.
        screen.main.runUntilIdle();
        ASSERT_TRUE(queue.runUntil([&] { return outcome.finished(); }, 10.0));
        EXPECT_EQ(outcome.granted, c.granted);
        EXPECT_FALSE(outcome.error);
        // The alert is gone afterwards and the root screen is on top again.
        EXPECT_EQ(screen.window->topViewController(), screen.root);
    }
}

TEST(AlertAuthorizationPrompt, WithoutAWindowTheRequestFails)
{
    servicestest::ScreenFixture screen;
    screen.withoutWindow();
    std::optional<foundation::Result<bool>> answer;
    // No queue is run here, so the prompt answers within ask itself; that is what lets answer be
    // checked on the very next line.
    services::AlertAuthorizationPrompt().ask(badgeAndAlert,
                                             [&](foundation::Result<bool> allowed) { answer = allowed; });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
}

} // namespace
