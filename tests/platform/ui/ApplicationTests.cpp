/*
 * Tests Application and ApplicationMain using a RecordingDelegate, which logs each callback in
 * order, and a ThreadedRegistrar, which answers device registration from a thread of its own. The
 * fixture installs fresh UserDefaults backed by a file in a temporary folder and saves the shared
 * application and the current registrar. It puts all three back at teardown, so no test leaks
 * these globals into the next. The tests check that ApplicationMain launches, activates, drains
 * queued work and writes defaults before returning, and that unknown class names return 1. They
 * also check that an installed front end takes over, and that registration answers reach the
 * delegate on the main thread and never inside the call.
 */
#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/DelegateRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Writes down every callback, in order.
class RecordingDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) override { window_ = std::move(window); }
    bool didFinishLaunchingWithOptions(ui::Application&,
                                       const std::optional<ui::LaunchOptions>& options) override
    {
        calls.push_back(options ? "launch with options" : "launch");
        // The value lets a test check that defaults were written to disk by the time
        // ApplicationMain returns.
        foundation::UserDefaults::standard().setInteger(1, "launched");
        return true;
    }
    void applicationDidBecomeActive(ui::Application& application) override
    {
        calls.push_back("active");
        // Work queued from a callback runs before ApplicationMain returns.
        dispatch::MainQueue::current().async([&] { calls.push_back("queued"); });
        (void)application;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                          const ui::DeviceToken& token) override
    {
        calls.push_back("token " + std::to_string(token.size()));
        // This is filled in next to calls, so each registration answer adds one entry to both
        // lists.
        onMainThread.push_back(dispatch::MainQueue::current().isMainThread());
    }
    void didFailToRegisterForRemoteNotificationsWithError(ui::Application&,
                                                          const foundation::Error& error) override
    {
        calls.push_back("failed: " + error.message);
        onMainThread.push_back(dispatch::MainQueue::current().isMainThread());
    }

    std::vector<std::string> calls;
    std::vector<bool> onMainThread;

private:
    std::shared_ptr<ui::Window> window_;
};

// Answers from another thread, as a real service may.
class ThreadedRegistrar : public ui::RemoteNotificationRegistrar {
public:
    explicit ThreadedRegistrar(foundation::Result<ui::DeviceToken> answer) : answer_(std::move(answer)) {}
    // Joining here waits for every answer thread, so none of them is still running when answer_ is
    // destroyed.
    ~ThreadedRegistrar() override
    {
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    void registerDevice(Completion completion) override
    {
        // Each registration starts a new thread that passes the stored answer to the completion;
        // the thread captures this, which the joining destructor covers.
        threads_.emplace_back([this, completion] { completion(answer_); });
    }

private:
    foundation::Result<ui::DeviceToken> answer_;
    std::vector<std::thread> threads_;
};

class ApplicationTests : public testing::Test {
protected:
    ApplicationTests()
    {
        // setStandard returns the defaults it replaces, and the destructor puts them back.
        previousDefaults_ = foundation::UserDefaults::setStandard(defaults_);
        previousApplication_ = ui::Application::sharedPointer();
        previousRegistrar_ = ui::RemoteNotificationRegistrar::current();
    }
    ~ApplicationTests() override
    {
        ui::RemoteNotificationRegistrar::setCurrent(previousRegistrar_);
        ui::Application::setShared(previousApplication_);
        foundation::UserDefaults::setStandard(previousDefaults_);
    }

    testsupport::VirtualMainQueue main_;
    testsupport::TemporaryDirectory folder_;
    // folder_ is declared before defaults_ because members are built in declaration order and this
    // initialiser uses folder_.
    std::shared_ptr<foundation::UserDefaults> defaults_ =
        std::make_shared<foundation::UserDefaults>(folder_ / "defaults.json");
    std::shared_ptr<foundation::UserDefaults> previousDefaults_;
    std::shared_ptr<ui::Application> previousApplication_;
    std::shared_ptr<ui::RemoteNotificationRegistrar> previousRegistrar_;
};

TEST_F(ApplicationTests, applicationMainLaunchesActivatesDrainsAndFlushes)
{
    std::shared_ptr<RecordingDelegate> made;
    // The factory keeps the delegate it makes in made, so the test can inspect it after
    // ApplicationMain has returned.
    ui::DelegateRegistry::shared().registerClass("RecordingDelegate", [&made] {
        made = std::make_shared<RecordingDelegate>();
        return made;
    });
    foundation::Console::Capture console;
    char name[] = "wallpapers";
    char* argv[] = {name, nullptr};

    // No principal class name is given and the delegate is looked up by its registered name; 0
    // means the launch succeeded.
    EXPECT_EQ(ui::ApplicationMain(1, argv, std::nullopt, "RecordingDelegate"), 0);

    ASSERT_TRUE(made);
    // "queued" after "active" shows that work posted from a callback ran before ApplicationMain
    // returned.
    EXPECT_EQ(made->calls, (std::vector<std::string>{"launch", "active", "queued"}));
    EXPECT_EQ(ui::Application::shared().delegate(), made);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("No screen is available yet"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(foundation::File::read(folder_ / "defaults.json").value())["launched"], 1)
        << "written before ApplicationMain returned";
}

TEST_F(ApplicationTests, applicationMainRefusesUnknownClasses)
{
    char* argv[] = {nullptr};
    // Each case leaves one name at nullopt and gives the other an unregistered name.
    const std::pair<std::optional<std::string_view>, std::optional<std::string_view>> cases[] = {
        {std::nullopt, "NoSuchDelegate"},
        {"NoSuchApplication", std::nullopt},
    };
    for (const auto& [principal, delegate] : cases) {
        foundation::Console::Capture console;
        EXPECT_EQ(ui::ApplicationMain(0, argv, principal, delegate), 1);
        ASSERT_EQ(console.lines().size(), 1u);
        // The console line must contain whichever of the two names was given.
        EXPECT_NE(console.lines()[0].find(std::string(principal ? *principal : *delegate)),
                  std::string::npos);
    }
}

TEST_F(ApplicationTests, applicationMainHandsOverToAnInstalledFrontEnd)
{
    ui::Application* seen = nullptr;
    auto previous = ui::setFrontEnd([&](ui::Application& application, int argc, char*[]) {
        seen = &application;
        foundation::UserDefaults::standard().setInteger(argc, "argc");
        return 7;
    });
    char* argv[] = {nullptr};
    // The front end's return value of 7 comes back out of ApplicationMain unchanged.
    EXPECT_EQ(ui::ApplicationMain(0, argv, "Application", std::nullopt), 7);
    ui::setFrontEnd(previous);
    EXPECT_EQ(seen, &ui::Application::shared());
    // The front end wrote argc, which is 0 here, through the standard defaults, and the file on
    // disk holds it.
    EXPECT_EQ(nlohmann::json::parse(foundation::File::read(folder_ / "defaults.json").value())["argc"], 0);
}

TEST_F(ApplicationTests, registrationAnswerReachesTheDelegateOnTheMainQueue)
{
    struct Case {
        const char* name;
        std::shared_ptr<ui::RemoteNotificationRegistrar> registrar;
        const char* call;
    };
    const Case cases[] = {
        {"token", std::make_shared<ThreadedRegistrar>(ui::DeviceToken(32, 0xab)), "token 32"},
        {"error", std::make_shared<ThreadedRegistrar>(foundation::Error{"denied", 1}), "failed: denied"},
        {"no push service", nullptr, "failed: no push service is available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RemoteNotificationRegistrar::setCurrent(c.registrar);
        auto application = std::make_shared<ui::Application>();
        auto delegate = std::make_shared<RecordingDelegate>();
        application->setDelegate(delegate);

        application->registerForRemoteNotifications();
        // Nothing may arrive during registerForRemoteNotifications itself, even in the case with
        // no registrar, where an answer could be given at once.
        EXPECT_TRUE(delegate->calls.empty()) << "never inside the call";
        // The queue is run until the delegate has been called, with 10.0 as the limit, since the
        // answer comes from another thread.
        ASSERT_TRUE(main_.queue().runUntil([&] { return !delegate->calls.empty(); }, 10.0));
        EXPECT_EQ(delegate->calls, std::vector<std::string>{c.call});
        // Each case gets exactly one callback, and it runs on the main thread.
        EXPECT_EQ(delegate->onMainThread, std::vector<bool>{true});
    }
}

TEST_F(ApplicationTests, sharedApplicationIsReplaceable)
{
    auto mine = std::make_shared<ui::Application>();
    ui::Application::setShared(mine);
    mine->setApplicationIconBadgeNumber(4);
    // A replaced shared application is what Application::shared() returns from then on.
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 4);
}

} // namespace
