/*
 * Runs the feedback form end to end against a development backend process started on loopback with
 * a temporary data directory. For the test's scope, an HTTP client replaces the fixture's
 * in-memory client. After a real button action, the test runs the main queue for up to 30 seconds
 * until any banner is recorded. It then opens the server's SQLite store directly and checks the
 * fields of the single Feedback object.
 */
#include "core/AppVersion.h"
#include "platform/backend/HttpService.h"
#include "platform/backend/ScopedTestClient.h"
#include "settings/DirectFeedbackViewController.h"
#include "tests/platform/backend/DevBackendProcess.h"
#include "tests/settings/SettingsFixture.h"
#include "tools/dev-backend/ObjectStore.h"

namespace settingstest {
namespace {

using backend::testing::DevBackendProcess;

// The form from Main.json sending over HTTP to the development backend on loopback; what the server
// stored is read back from its database (the object's ACL hides it from client queries).
TEST_F(SettingsTest, FeedbackFormStoresOneFeedbackObjectOnTheDevelopmentBackend)
{
    // The test is skipped rather than failed when the server binary is absent, so builds without
    // it still pass.
    if (!DevBackendProcess::binary()) {
        GTEST_SKIP() << "the dev-backend binary is not built";
    }
    testsupport::TemporaryDirectory data;
    auto server = DevBackendProcess::start(data.path(), false);
    backend::ScopedTestClient http(
        std::make_shared<backend::HttpService>(backend::ClientConfiguration::Builder()
                                                   .applicationId(DevBackendProcess::applicationId)
                                                   .clientKey(DevBackendProcess::clientKey)
                                                   .server(server->baseURL())
                                                   .build()));

    auto form = makeScene<DirectFeedbackViewController>("feedback");
    ASSERT_TRUE(form);
    showPushed(form);
    // Escaped quotes and a multi-byte UTF-8 sequence must survive the round trip through HTTP and
    // the store byte for byte.
    form->descriptionField->setText("More \"dark\" wallpapers \xe2\x9c\x93");
    form->sendFeedbackButton->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(
        main.queue().runUntil([] { return !kits::BannerQueue::defaultQueue().history().empty(); }, 30.0))
        << "no outcome banner";
    EXPECT_EQ(std::get<0>(banners().front()), "Sent");

    auto store = devbackend::ObjectStore::open(data / "dev-backend.sqlite3");
    ASSERT_TRUE(store) << store.error().message;
    auto stored = (*store)->all("Feedback");
    ASSERT_TRUE(stored) << stored.error().message;
    ASSERT_EQ(stored->size(), 1u);
    const auto& fields = stored->front().fields;
    EXPECT_EQ(fields.at("feedback"), "More \"dark\" wallpapers \xe2\x9c\x93");
    EXPECT_EQ(fields.at("email"), "Email") << "the untouched field's starting text goes as it is";
    // The device data field only has to contain the app version string somewhere; nothing else in
    // it is checked.
    EXPECT_NE(fields.at("basicDeviceData").get<std::string>().find(appVersion()), std::string::npos);
}

} // namespace
} // namespace settingstest
