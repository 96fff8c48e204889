/*
 * Runs the feedback flow end to end, against a real dev-backend process on loopback, through an
 * HTTP client that each test installs for its own scope. Each test drives either the popup dialog
 * or FeedbackHelper directly. It waits on the virtual main queue until an outcome banner appears,
 * then opens the server's SQLite file to check the single stored Feedback object. The fixture
 * swaps in a fresh shared Application and clears the process-wide banner queue before each test,
 * and restores or clears both afterwards.
 */
#include "core/AlertHelper.h"
#include "core/FeedbackHelper.h"
#include "core/FeedbackViewController.h"
#include "platform/backend/HttpService.h"
#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/BannerQueue.h"
#include "platform/kits/PopupDialog.h"
#include "platform/kits/PopupDialogButton.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/platform/backend/DevBackendProcess.h"
#include "tests/support/TestSupport.h"
#include "tools/dev-backend/ObjectStore.h"

#include <gtest/gtest.h>

namespace {

using backend::testing::DevBackendProcess;

// The feedback popup over HTTP against the development backend on loopback; what the server stored is
// read back from its database, since an object whose ACL grants nothing is hidden from client queries.
class FeedbackDevBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the built server binary there is nothing to talk to, so the test is skipped
        // rather than failed.
        if (!DevBackendProcess::binary()) {
            GTEST_SKIP() << "the dev-backend binary is not built";
        }
        auto& registry = ui::ClassRegistry::shared();
        // The class registry is shared by the whole process, so the controller is registered only
        // if an earlier test hasn't already done so.
        if (!registry.find("FeedbackViewController")) {
            FeedbackViewController::registerClass(registry);
        }
        // The server keeps its database in the temporary directory, which is where storedFeedback
        // later opens dev-backend.sqlite3.
        server = DevBackendProcess::start(data.path(), false);
        client = std::make_unique<backend::ScopedTestClient>(
            std::make_shared<backend::HttpService>(backend::ClientConfiguration::Builder()
                                                       .applicationId(DevBackendProcess::applicationId)
                                                       .clientKey(DevBackendProcess::clientKey)
                                                       .server(server->baseURL())
                                                       .build()));
        // setShared hands back the Application it replaces, which TearDown puts back.
        previousApplication = ui::Application::setShared(std::make_shared<ui::Application>());
        window->setRootViewController(root);
        // The default banner queue outlives each test, so old banners and history must go.
        // Otherwise a banner from an earlier test could satisfy the wait for "no outcome banner".
        banners().removeAll();
        banners().clearHistory();
    }
    void TearDown() override
    {
        // Animations are cancelled first, so none keeps running against the window and application
        // this test is about to drop.
        ui::Animator::cancelAll();
        banners().removeAll();
        banners().clearHistory();
        if (previousApplication) {
            ui::Application::setShared(previousApplication);
        }
    }
    static kits::BannerQueue& banners() { return kits::BannerQueue::defaultQueue(); }

    // EXPECT_TRUE logs an open or query failure. An empty list is then returned, so the caller's
    // size check fails instead of the test crashing.
    std::vector<devbackend::StoredObject> storedFeedback()
    {
        auto store = devbackend::ObjectStore::open(data / "dev-backend.sqlite3");
        EXPECT_TRUE(store) << store.error().message;
        if (!store) {
            return {};
        }
        auto all = (*store)->all("Feedback");
        EXPECT_TRUE(all) << all.error().message;
        return all ? *all : std::vector<devbackend::StoredObject>{};
    }

    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory data;
    std::unique_ptr<DevBackendProcess> server;
    std::unique_ptr<backend::ScopedTestClient> client;
    std::shared_ptr<ui::Application> previousApplication;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
};

TEST_F(FeedbackDevBackendTest, PopupSendStoresOneFeedbackObjectAndShowsSent)
{
    auto feedbackHelper = std::make_shared<FeedbackHelper>(NotificationHelper());
    auto helper =
        std::make_shared<AlertHelper>(std::make_shared<foundation::UserDefaults>(data / "defaults.json"),
                                      feedbackHelper, NotificationHelper());
    helper->showFeedbackPopup(root);
    // The popup is presented through the virtual main queue, so it only appears once the queue has
    // run.
    main.runFor(1.0);
    auto dialog = std::dynamic_pointer_cast<kits::PopupDialog>(root->presentedViewController());
    ASSERT_NE(dialog, nullptr);
    auto entry = std::dynamic_pointer_cast<FeedbackViewController>(dialog->viewController());
    ASSERT_NE(entry, nullptr);
    entry->feedbackTextField->setText("Gradients \"please\" \xe2\x9c\x93");
    // Button index 1 is the one whose action sends the text. The success banner and stored object
    // below depend on it.
    dialog->buttons().at(1)->sendActions(ui::ControlEvent::touchUpInside);
    main.runFor(1.0); // the dialog closes, then the action runs
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // runUntil gives up after 30 seconds and returns false, so a lost request fails here rather
    // than hanging the test.
    ASSERT_TRUE(main.queue().runUntil([] { return !banners().history().empty(); }, 30.0))
        << "no outcome banner";
    EXPECT_EQ(banners().history().front().title, "Sent");
    EXPECT_EQ(banners().history().front().style, kits::BannerStyle::success);

    const auto stored = storedFeedback();
    ASSERT_EQ(stored.size(), 1u);
    // An empty ACL grants no access, which is why the object is read from the database and not
    // through the client.
    EXPECT_EQ(stored[0].acl, nlohmann::json::object()) << "nobody is granted anything";
    // The popup path sends an empty email string. The field is stored as "", unlike the nullopt
    // case below, where the key is left out.
    EXPECT_EQ(stored[0].fields, (nlohmann::json{{"feedback", "Gradients \"please\" \xe2\x9c\x93"},
                                                {"basicDeviceData", feedbackHelper->deviceInfo()},
                                                {"email", ""}}));
}

TEST_F(FeedbackDevBackendTest, FeedbackWithoutEmailIsStoredWithoutOne)
{
    auto helper = std::make_shared<FeedbackHelper>(NotificationHelper());
    // A nullopt email leaves no email key at all in the stored fields, as the comparison below
    // shows.
    helper->sendFeedback("no address", std::nullopt);
    ASSERT_TRUE(main.queue().runUntil([] { return !banners().history().empty(); }, 30.0));
    EXPECT_EQ(banners().history().front().title, "Sent");
    const auto stored = storedFeedback();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].fields,
              (nlohmann::json{{"feedback", "no address"}, {"basicDeviceData", helper->deviceInfo()}}));
}

} // namespace
