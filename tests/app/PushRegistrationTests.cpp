/*
 * Runs the whole notification path end to end. A real AppDelegate, a notification centre whose
 * permission prompt is scripted to grant, the local push service as registrar and an in-memory
 * backend are installed as the process-wide ones. The test taps "Notify Me" on AlertHelper's
 * pre-prompt and checks that the push service's token reaches the saved installation record as
 * lowercase hex, with the "global" channel. The fixture saves the kit's five dialog appearances
 * and every global it replaces, and puts them back when it is torn down.
 */
#include "app/AppDelegate.h"
#include "core/AlertHelper.h"
#include "core/FeedbackHelper.h"
#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/CancelButton.h"
#include "platform/kits/DefaultButton.h"
#include "platform/kits/PopupDialog.h"
#include "platform/kits/PopupDialogButton.h"
#include "platform/kits/PopupDialogContainerView.h"
#include "platform/kits/PopupDialogDefaultView.h"
#include "platform/kits/PopupDialogOverlayView.h"
#include "platform/services/NotificationCenter.h"
#include "platform/services/PushService.h"
#include "platform/services/ScriptedAuthorizationPrompt.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Writes each byte as two lowercase hex digits, high nibble first: bytes 0x0a and 0xff give
// "0aff". An empty token gives an empty string.
std::string hex(const ui::DeviceToken& token)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (auto byte : token) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The application with AppDelegate as its delegate, a granted notification permission and the local
// push service, each restored afterwards; the kit's look too, which the pre-prompt changes.
class PushRegistrationTest : public ::testing::Test {
protected:
    PushRegistrationTest()
    {
        // The store and application are installed before the delegate is made, so the delegate
        // picks up this test's store.
        previousDefaults = foundation::UserDefaults::setStandard(defaults);
        previousApplication = ui::Application::setShared(application);
        delegate = std::make_shared<AppDelegate>();
        application->setDelegate(delegate);
        window->setRootViewController(root);
        delegate->setWindow(window);
        previousCenter = services::NotificationCenter::setCurrent(center);
        previousRegistrar = ui::RemoteNotificationRegistrar::setCurrent(push);
    }
    ~PushRegistrationTest() override
    {
        // Pending animations are cancelled first; then each global is restored in the reverse of
        // the order it was installed.
        ui::Animator::cancelAll();
        ui::RemoteNotificationRegistrar::setCurrent(previousRegistrar);
        services::NotificationCenter::setCurrent(previousCenter);
        ui::Application::setShared(previousApplication);
        foundation::UserDefaults::setStandard(previousDefaults);
        // std::tie builds a tuple of references to the five appearances, so assigning the saved
        // tuple writes each saved look back in place.
        std::tie(kits::PopupDialogDefaultView::appearance(), kits::PopupDialogContainerView::appearance(),
                 kits::PopupDialogOverlayView::appearance(), kits::DefaultButton::appearance(),
                 kits::CancelButton::appearance()) = appearances;
    }

    // Declared first among the members, so the looks are captured before anything in the test can
    // change them.
    const std::tuple<kits::PopupDialogDefaultView::Appearance, kits::PopupDialogContainerView::Appearance,
                     kits::PopupDialogOverlayView::Appearance, kits::PopupDialogButton::Appearance,
                     kits::PopupDialogButton::Appearance>
        appearances{kits::PopupDialogDefaultView::appearance(), kits::PopupDialogContainerView::appearance(),
                    kits::PopupDialogOverlayView::appearance(), kits::DefaultButton::appearance(),
                    kits::CancelButton::appearance()};
    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory folder;
    backend::ScopedTestClient client;
    foundation::Console::Capture console;
    std::shared_ptr<foundation::UserDefaults> defaults =
        std::make_shared<foundation::UserDefaults>(folder / "defaults.json");
    std::shared_ptr<ui::Application> application = std::make_shared<ui::Application>();
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<services::NotificationCenter> center = std::make_shared<services::NotificationCenter>(
        folder / services::NotificationCenter::fileName,
        std::make_shared<services::ScriptedAuthorizationPrompt>(true));
    // The push service keeps its files in the test folder, like the notification centre.
    std::shared_ptr<services::PushService> push = std::make_shared<services::PushService>(folder.path());

    std::shared_ptr<foundation::UserDefaults> previousDefaults;
    std::shared_ptr<ui::Application> previousApplication;
    std::shared_ptr<services::NotificationCenter> previousCenter;
    std::shared_ptr<ui::RemoteNotificationRegistrar> previousRegistrar;
};

// From the pre-prompt's "Notify Me" to the backend's installation record.
TEST_F(PushRegistrationTest, NotifyMeBringsTheDeviceTokenToTheInstallationRecord)
{
    auto helper = std::make_shared<AlertHelper>(
        defaults, std::make_shared<FeedbackHelper>(NotificationHelper()), NotificationHelper());
    // false presents the dialog without animation, so it is already the root's presented
    // controller on the next line.
    helper->showNotificationPrompt(false, root);
    auto dialog = std::dynamic_pointer_cast<kits::PopupDialog>(root->presentedViewController());
    ASSERT_NE(dialog, nullptr);
    // Button 1 is "Notify Me", the button after "Not Now". Its actions are sent directly rather
    // than through a tap on screen.
    dialog->buttons().at(1)->sendActions(ui::ControlEvent::touchUpInside);
    // One second of virtual time lets the dismissal transition finish.
    main.runFor(1.0);

    // Each step of the way ends in a main-queue post, which wakes this wait.
    ASSERT_TRUE(main.queue().runUntil([&] { return !client.memory().savedInstallations().empty(); }, 30.0))
        << "no installation was saved";
    // The queue is drained after the save so that the console line and any further saves are in
    // place before counting.
    main.runUntilIdle();

    // The token comes from the push service itself, so the comparison does not depend on a fixed
    // value.
    const auto token = push->deviceToken();
    ASSERT_TRUE(token) << token.error().message;
    ASSERT_EQ(token->size(), services::PushService::tokenSize);
    const auto saved = client.memory().savedInstallations();
    // A second save would mean the registration ran twice.
    ASSERT_EQ(saved.size(), 1u) << "one registration, one save";
    EXPECT_EQ(saved.back().deviceToken, hex(*token));
    EXPECT_EQ(saved.back().channels, (std::vector<std::string>{"global"}));
    EXPECT_TRUE(console.contains("Device token: " + hex(*token)));
}

} // namespace
