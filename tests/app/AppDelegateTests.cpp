/*
 * Tests AppDelegate against a real Application and a UserDefaults file in a temporary folder.
 * Activation must count app opens under "appOpens" and clear the badge, and launch must clear the
 * badge and start the backend client. Device-token callbacks must reach the console and the
 * current installation. The fixture installs its store and application as the process-wide ones
 * before creating the delegate, and restores the previous ones in its destructor. A virtual main
 * queue lets tests pump the background saves.
 */
#include "app/AppDelegate.h"
#include "app/AppSettings.h"
#include "platform/backend/Client.h"
#include "platform/backend/Installation.h"
#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "platform/ui/Application.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Order matters: the standard store is swapped in before the delegate is made, because the
// delegate keeps whichever store is standard at that moment.
class AppDelegateTests : public testing::Test {
protected:
    AppDelegateTests()
    {
        previousDefaults_ = foundation::UserDefaults::setStandard(defaults_);
        previousApplication_ = ui::Application::setShared(application_);
        delegate_ = std::make_shared<AppDelegate>();
        application_->setDelegate(delegate_);
    }
    ~AppDelegateTests() override
    {
        ui::Application::setShared(previousApplication_);
        foundation::UserDefaults::setStandard(previousDefaults_);
    }

    testsupport::VirtualMainQueue main_;
    // Members initialise in declaration order, so folder_ must come before defaults_, whose file
    // lives inside it.
    testsupport::TemporaryDirectory folder_;
    std::shared_ptr<foundation::UserDefaults> defaults_ =
        std::make_shared<foundation::UserDefaults>(folder_ / "defaults.json");
    std::shared_ptr<ui::Application> application_ = std::make_shared<ui::Application>();
    std::shared_ptr<AppDelegate> delegate_;
    std::shared_ptr<foundation::UserDefaults> previousDefaults_;
    std::shared_ptr<ui::Application> previousApplication_;
};

TEST_F(AppDelegateTests, everyActivationCountsAppOpensAndClearsTheBadge)
{
    // Each pass raises the badge to 7 and activates once. The count must reach 1, 2 and then 3,
    // and the badge must be back at 0 every time.
    for (std::int64_t expected = 1; expected <= 3; ++expected) {
        application_->setApplicationIconBadgeNumber(7);
        application_->becomeActive();
        EXPECT_EQ(defaults_->integerForKey("appOpens"), expected);
        EXPECT_EQ(application_->applicationIconBadgeNumber(), 0);
    }
    // Flushing and then reading the file back shows that the count of 3 is persisted, not just
    // held in memory.
    ASSERT_TRUE(defaults_->flush().ok());
    EXPECT_EQ(nlohmann::json::parse(foundation::File::read(folder_ / "defaults.json").value())["appOpens"],
              3);
}

TEST_F(AppDelegateTests, activationContinuesAStoredCount)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const std::pair<nlohmann::json, std::int64_t> cases[] = {
        {41, 42},
        {0, 1},
        {-5, -4},
        {"text", 1},        // present but not a number: read as 0
        {largest, largest}, // stays rather than wrapping
        {largest - 1, largest},
        {std::numeric_limits<std::uint64_t>::max(), largest}, // read as the largest it can be
    };
    // Each case gets its own folder and store, made standard before its delegate is created so
    // that delegate counts into it. The fixture's store is put back afterwards, so the next case
    // and the destructor start from the usual state.
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.dump());
        testsupport::TemporaryDirectory folder;
        ASSERT_TRUE(foundation::File::writeAtomically(folder / "defaults.json",
                                                      nlohmann::json{{"appOpens", stored}}.dump())
                        .ok());
        auto defaults = std::make_shared<foundation::UserDefaults>(folder / "defaults.json");
        foundation::UserDefaults::setStandard(defaults);
        auto delegate = std::make_shared<AppDelegate>();
        // The callback is called directly; the application object is only passed in.
        delegate->applicationDidBecomeActive(*application_);
        EXPECT_EQ(defaults->integerForKey("appOpens"), expected);
        foundation::UserDefaults::setStandard(defaults_);
    }
}

// A store made standard after the delegate exists is ignored: the count lands in the fixture's
// store, and the new standard store gets no "appOpens" at all.
TEST_F(AppDelegateTests, delegateKeepsTheStoreItWasMadeWith)
{
    testsupport::TemporaryDirectory other;
    foundation::UserDefaults::setStandard(
        std::make_shared<foundation::UserDefaults>(other / "defaults.json"));
    application_->becomeActive();
    EXPECT_EQ(defaults_->integerForKey("appOpens"), 1);
    EXPECT_FALSE(foundation::UserDefaults::standard().objectForKey("appOpens"));
}

TEST_F(AppDelegateTests, launchClearsTheBadgeAndReturnsTrueWithOrWithoutOptions)
{
    // The scoped client is already started, so launch should find it running; the service pointer
    // taken here is compared after both launches.
    backend::ScopedTestClient client;
    const auto service = backend::Client::service();
    // One launch has no options and one has a URL option; both must return true and zero the
    // badge.
    const std::optional<ui::LaunchOptions> cases[] = {std::nullopt, ui::LaunchOptions{{"url", "x"}}};
    for (const auto& options : cases) {
        application_->setApplicationIconBadgeNumber(3);
        EXPECT_TRUE(application_->finishLaunching(options));
        EXPECT_EQ(application_->applicationIconBadgeNumber(), 0);
    }
    EXPECT_EQ(backend::Client::service(), service) << "a started client is not started again";
    EXPECT_FALSE(defaults_->objectForKey("appOpens")) << "launch is not an activation";
}

TEST_F(AppDelegateTests, launchStartsTheBackendClient)
{
    backend::Client::resetForTesting();
    // WALLPAPERS_DATA_DIR chooses where the client keeps its data. Its old value is saved and
    // restored at the end; EXPECT failures do not return early, so the restore still runs.
    const char* previous = std::getenv("WALLPAPERS_DATA_DIR");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("WALLPAPERS_DATA_DIR", (folder_ / "data").c_str(), 1);

    EXPECT_TRUE(application_->finishLaunching(std::nullopt));
    EXPECT_TRUE(backend::Client::isInitialized());
    EXPECT_EQ(backend::Client::dataDirectory(), folder_ / "data");
    EXPECT_TRUE(backend::Installation::current());

    // Reset again, so later tests do not find a client rooted in this test's folder.
    backend::Client::resetForTesting();
    if (saved) {
        ::setenv("WALLPAPERS_DATA_DIR", saved->c_str(), 1);
    } else {
        ::unsetenv("WALLPAPERS_DATA_DIR");
    }
}

TEST_F(AppDelegateTests, backendConfigurationCarriesTheBuildSettings)
{
    // Each field must equal the build setting of the same role; the four checks cover
    // applicationId, clientKey, server and the absent service.
    auto configuration = AppDelegate::backendConfiguration();
    EXPECT_EQ(configuration.applicationId, settings::backendApplicationId);
    EXPECT_EQ(configuration.clientKey, settings::backendClientKey);
    EXPECT_EQ(configuration.server, settings::backendServerURL);
    EXPECT_FALSE(configuration.service) << "the application talks to the real backend";
}

TEST_F(AppDelegateTests, deviceTokenGoesToTheConsoleAndTheCurrentInstallation)
{
    struct Case {
        const char* name;
        ui::DeviceToken token;
        const char* hex;
    };
    // The token is printed and stored as lowercase hex, two digits per byte: 0x0a, 0xff and 0x10
    // give "0aff10". An empty token gives an empty string.
    const Case cases[] = {
        {"three bytes", {0x0a, 0xff, 0x10}, "0aff10"},
        {"empty", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client for each case, so the save count checked below starts from zero.
        backend::ScopedTestClient client;
        auto installation = backend::Installation::current();
        ASSERT_TRUE(installation);
        // The old channels must be replaced, not extended: afterwards exactly "global" remains.
        installation->setChannels({"old", "channels"});
        foundation::Console::Capture console;

        delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*application_, c.token);

        EXPECT_EQ(console.lines(), std::vector<std::string>{std::string("Device token: ") + c.hex});
        EXPECT_EQ(installation->deviceToken(), c.hex);
        EXPECT_EQ(installation->channels(), std::vector<std::string>{"global"});
        // Right after the call the save is still running. The loop then pumps the main queue for
        // up to 10 seconds until it finishes, before reading what the backend stored.
        EXPECT_TRUE(installation->isSaving()) << "saved in the background, not awaited";
        ASSERT_TRUE(main_.queue().runUntil([&] { return !installation->isSaving(); }, 10.0));
        auto saved = client.memory().savedInstallations();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].deviceToken, c.hex);
        EXPECT_EQ(saved[0].channels, std::vector<std::string>{"global"});
    }
}

TEST_F(AppDelegateTests, deviceTokenWithoutAnInstallationOnlyReachesTheConsole)
{
    // After the reset there is no current installation, so the token can only be printed.
    backend::Client::resetForTesting();
    ASSERT_FALSE(backend::Installation::current());
    foundation::Console::Capture console;
    delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*application_, {0x01, 0x02, 0x03});
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Device token: 010203"});
}

TEST_F(AppDelegateTests, registrationFailureIsOneConsoleLine)
{
    backend::ScopedTestClient client;
    foundation::Console::Capture console;
    // The line carries only the error's message; the code 3 does not appear. No installation is
    // saved and no token is set.
    delegate_->didFailToRegisterForRemoteNotificationsWithError(*application_,
                                                                foundation::Error{"no network", 3});
    // Anything the failure queued runs first, so a stray save would show up below.
    main_.runUntilIdle();
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"Failed to register for remote notifications: no network"});
    EXPECT_TRUE(client.memory().savedInstallations().empty());
    EXPECT_FALSE(backend::Installation::current()->deviceToken());
}

} // namespace
