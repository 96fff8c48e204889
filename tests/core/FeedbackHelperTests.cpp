/*
 * Checks FeedbackHelper from the outside: the device text it builds, the object each sendFeedback
 * saves to the test backend, and the single banner that the outcome of the save produces. Each
 * test gets its own helper with a NotificationHelper, an in-memory backend client and a virtual
 * main queue. Banners appear only after main.runUntilIdle() drains the queued work. The fixture
 * swaps in a fresh shared Application and empties the shared banner queue around every test, so
 * banner history from one test never reaches another.
 */
#include "core/AppVersion.h"
#include "core/FeedbackHelper.h"
#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/kits/BannerQueue.h"
#include "platform/ui/Application.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using kits::BannerQueue;
using kits::BannerStyle;

// Saves go to an in-memory backend; banners to the shared queue, emptied before and after each test.
class FeedbackHelperTest : public ::testing::Test {
protected:
    FeedbackHelperTest()
    {
        // Both the pending banners and the history are cleared because banners() reads the
        // history; leftovers from an earlier test would show up as extra entries.
        queue().removeAll();
        queue().clearHistory();
        // setShared returns the application it replaces; keeping it lets the destructor put it
        // back.
        previousApplication = ui::Application::setShared(std::make_shared<ui::Application>());
    }
    ~FeedbackHelperTest() override
    {
        queue().removeAll();
        queue().clearHistory();
        ui::Application::setShared(previousApplication);
        // Clears the uname function that the device-text test installs, so later tests do not see
        // its fake machine name.
        foundation::DeviceInfo::setUnameFunction({});
    }
    static BannerQueue& queue() { return BannerQueue::defaultQueue(); }

    // Reduces the queue's history to (title, subtitle, style) triples in the order they were
    // shown, so a test can compare them with sentBanner and errorBanner in one equality.
    std::vector<std::tuple<std::string, std::string, BannerStyle>> banners() const
    {
        std::vector<std::tuple<std::string, std::string, BannerStyle>> shown;
        for (const auto& record : queue().history()) {
            shown.emplace_back(record.title, record.subtitle, record.style);
        }
        return shown;
    }

    // Declared before client and helper, so the virtual main queue exists when they are built and
    // outlives them when the fixture is destroyed.
    testsupport::VirtualMainQueue main;
    backend::ScopedTestClient client;
    // A shared_ptr, so the ownership test can reset it and watch the object through a weak_ptr.
    std::shared_ptr<FeedbackHelper> helper = std::make_shared<FeedbackHelper>(NotificationHelper());
    std::shared_ptr<ui::Application> previousApplication;
};

// The only two banners expected from the helper; whole tuples are compared, so title, wording and
// style must all match.
const std::tuple<std::string, std::string, BannerStyle> sentBanner{"Sent", "Thank you for your feedback.",
                                                                   BannerStyle::success};
const std::tuple<std::string, std::string, BannerStyle> errorBanner{
    "Error", "Please use the contact us button on the settings menu.", BannerStyle::danger};

TEST_F(FeedbackHelperTest, DeviceTextIsModelVersionAndSystemWithTheTwoSeparators)
{
    // The fake uname zeroes the record and fills only machine, which is the first part of the
    // helper's text.
    foundation::DeviceInfo::setUnameFunction([](struct utsname* record) {
        std::memset(record, 0, sizeof(*record));
        std::strcpy(record->machine, "iPhone12,1");
        return 0;
    });
    ASSERT_FALSE(appVersion().empty()) << "the resources' Info file gives the version";
    // Expected shape: machine, " \n App Version: ", the bundle version, " \n iOS: ", the system
    // version, e.g. "iPhone12,1 \n App Version: <version> \n iOS: <system>".
    EXPECT_EQ(helper->deviceInfo(), "iPhone12,1 \n App Version: " + appVersion() +
                                        " \n iOS: " + foundation::DeviceInfo::systemVersion());

    // Built afresh: a different machine shows at once.
    foundation::DeviceInfo::setUnameFunction([](struct utsname* record) {
        std::memset(record, 0, sizeof(*record));
        std::strcpy(record->machine, "x86_64");
        return 0;
    });
    // rfind from position 0 can only match at the start, so this is a prefix check; it passes only
    // if the text is rebuilt on each call rather than kept from the first one.
    EXPECT_EQ(helper->deviceInfo().rfind("x86_64 \n App Version: ", 0), 0u) << helper->deviceInfo();
}

TEST_F(FeedbackHelperTest, OneFeedbackObjectWithTheTextDeviceDataEmailAndAnAclGrantingNothing)
{
    const struct {
        const char* name;
        std::optional<std::string> email;
    } cases[] = {
        {"no e-mail: no value at all", std::nullopt},
        {"empty e-mail: stored as empty text", std::string()},
        {"an address, unchanged", std::string(" Someone@Example.org ")},
    };
    // Saves accumulate in the in-memory backend across rows, so the expected count grows by one
    // per row and the row's own object is the last one.
    std::size_t sent = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The text keeps its leading spaces, quotes and newline, and the e-mail of the third row
        // keeps its blanks; the expected map shows both are stored unchanged.
        helper->sendFeedback("  It crashed \"twice\"\n", row.email);
        main.runUntilIdle();

        const auto saved = client.memory().savedObjects();
        ASSERT_EQ(saved.size(), ++sent);
        const auto& record = saved.back();
        EXPECT_EQ(record.className, "Feedback");
        ASSERT_TRUE(record.acl.has_value()) << "the list is sent, not left to the server's default";
        // Equal to a default-constructed ACL, and neither public read nor public write is granted.
        EXPECT_EQ(*record.acl, backend::ACL());
        EXPECT_FALSE(record.acl->publicReadAccess());
        EXPECT_FALSE(record.acl->publicWriteAccess());

        backend::Map expected{{"feedback", "  It crashed \"twice\"\n"},
                              {"basicDeviceData", helper->deviceInfo()}};
        // A missing e-mail leaves the key out entirely, while an empty one stores empty text; the
        // map comparison tells the two apart.
        if (row.email) {
            expected["email"] = *row.email;
        }
        EXPECT_EQ(record.values, expected);
    }
}

TEST_F(FeedbackHelperTest, SaveOutcomeDecidesTheOneBanner)
{
    const struct {
        const char* name;
        bool fails;
        std::tuple<std::string, std::string, BannerStyle> banner;
    } cases[] = {
        {"saved", false, sentBanner},
        {"refused by the backend", true, errorBanner},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Cleared per row so that only this row's banner is compared.
        queue().removeAll();
        queue().clearHistory();
        if (row.fails) {
            // Only the next save fails, so the second row gets errorBanner and later sends are
            // unaffected.
            client.memory().failNextSave(backend::Error{backend::Error::Kind::Server, 141, "quota exceeded"});
        }
        helper->sendFeedback("Nice app", std::nullopt);
        EXPECT_TRUE(banners().empty()) << "the outcome comes later, on the main queue";
        main.runUntilIdle();
        EXPECT_EQ(banners(), (std::vector{row.banner}));
    }
}

TEST_F(FeedbackHelperTest, TwoSendsMakeTwoObjectsAndTwoBanners)
{
    helper->sendFeedback("first", std::nullopt);
    // Both sends are queued before the queue runs; each still makes its own object with a distinct
    // id and shows its own sent banner, in order.
    helper->sendFeedback("second", std::string());
    main.runUntilIdle();
    const auto saved = client.memory().objects("Feedback");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_NE(saved[0].objectId, saved[1].objectId);
    EXPECT_EQ(banners(), (std::vector{sentBanner, sentBanner}));
}

TEST_F(FeedbackHelperTest, BannerStillShowsWhenTheOwnerLetGoDuringTheSave)
{
    std::weak_ptr<FeedbackHelper> watched = helper;
    helper->sendFeedback("bye", std::nullopt);
    // The test drops its reference while the save is pending; the weak_ptr shows that the pending
    // work keeps the helper alive until its banner has been shown.
    helper.reset();
    EXPECT_FALSE(watched.expired()) << "the save holds the helper";
    main.runUntilIdle();
    EXPECT_EQ(banners(), (std::vector{sentBanner}));
    EXPECT_TRUE(watched.expired()) << "and lets it go once the banner is shown";
}

} // namespace
