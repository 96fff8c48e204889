/*
 * Tests AlertController through a Scene, which is a phone-sized window whose root is a
 * RecordingController logging appearance events, plus a list of the action titles whose handlers
 * have run. Each test makes a VirtualMainQueue first, so presentation, dismissal and handlers run
 * only when the test drains that queue. This lets it look at the state between steps. The tests
 * check that a tap dismisses the alert before its handler runs, once only, and that on-screen
 * buttons match the actions and sit in a box centred on the screen. They also check that a handler
 * can present another alert and that refusals say what is wrong.
 */
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/RecordingController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using uitest::makeLog;
using uitest::RecordingController;

namespace {

using Strings = std::vector<std::string>;

struct Scene {
    // log is declared before screen because members are built in declaration order and screen's
    // initialiser uses log.
    uitest::EventLog log = makeLog();
    std::shared_ptr<RecordingController> screen = std::make_shared<RecordingController>("S", log);
    std::shared_ptr<ui::Window> window = ui::Window::create(ui::ScreenProfile::phone().bounds());
    Strings handled;

    Scene()
    {
        window->setRootViewController(screen);
        // Clearing after the root is set drops the screen's own appearance events, so tests see
        // only what the alert causes.
        log->clear();
    }

    std::shared_ptr<ui::AlertController> offlineAlert()
    {
        auto alert = ui::AlertController::create("No Internet Connection",
                                                 "A working internet connection is required to use the app",
                                                 ui::AlertControllerStyle::alert);
        alert->addAction(
            ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle,
                                    [this](ui::AlertAction& action) { handled.push_back(action.title()); }));
        return alert;
    }
};

} // namespace

TEST(AlertControllerTest, TappingAnActionClosesTheAlertThenRunsItsHandlerOnce)
{
    testsupport::VirtualMainQueue queue;
    Scene scene;
    auto alert = scene.offlineAlert();
    scene.screen->present(alert, true);
    // An animated presentation shows the alert at alpha 0 until the queue runs, then at 1.
    EXPECT_EQ(alert->view()->presentationAlpha(), 0);
    queue.runUntilIdle();
    EXPECT_EQ(alert->view()->presentationAlpha(), 1);
    // An alert covers its presenter without taking it off screen.
    EXPECT_TRUE(scene.log->empty());
    EXPECT_EQ(scene.window->topViewController(), alert);

    ASSERT_TRUE(alert->tapAction("OK").ok());
    EXPECT_TRUE(scene.handled.empty()) << "the handler waits until the alert has gone";
    // A second tap before the queue runs is refused because the first tap has already started the
    // dismissal, and this keeps the handler to a single run.
    auto again = alert->tapAction("OK");
    EXPECT_FALSE(again.ok());
    queue.runUntilIdle();

    EXPECT_EQ(scene.handled, Strings{"OK"});
    EXPECT_EQ(scene.screen->presentedViewController(), nullptr);
    EXPECT_EQ(scene.window->topViewController(), scene.screen);
    // A null window means the alert's view has been taken out of the hierarchy.
    EXPECT_EQ(alert->viewIfLoaded()->window(), nullptr);
    // Once the alert is gone, a tap is refused and the handler count stays at one.
    EXPECT_FALSE(alert->tapAction("OK").ok());
    EXPECT_EQ(scene.handled, Strings{"OK"});
}

TEST(AlertControllerTest, TheButtonsOnScreenTapLikeTheirActions)
{
    testsupport::VirtualMainQueue queue;
    Scene scene;
    auto alert = ui::AlertController::create("Enjoying the app?", "", ui::AlertControllerStyle::alert);
    for (const char* title : {"No", "Yes"}) {
        alert->addAction(ui::AlertAction::create(
            title, ui::AlertActionStyle::defaultStyle,
            [&scene](ui::AlertAction& action) { scene.handled.push_back(action.title()); }));
    }
    // Presented without animation and laid out at once, so the buttons have frames without running
    // the queue.
    scene.screen->present(alert, false);
    scene.window->layoutIfNeeded();

    ASSERT_EQ(alert->actionButtons().size(), 2u);
    auto yes = alert->actionButtons()[1];
    EXPECT_EQ(yes->titleForState(ui::ControlState::normal), std::optional<std::string>("Yes"));
    EXPECT_EQ(alert->actionTitles(), (Strings{"No", "Yes"}));
    EXPECT_EQ(alert->message(), std::optional<std::string>(""));
    // Two actions share one row, inside the box centred on the screen.
    EXPECT_EQ(alert->actionButtons()[0]->frame().minY(), yes->frame().minY());
    const auto box = yes->superview()->frame();
    // These are the centre of the phone profile's bounds, so the button box sits in the middle of
    // the screen.
    EXPECT_DOUBLE_EQ(box.midX(), 195);
    EXPECT_DOUBLE_EQ(box.midY(), 422);

    // The button's centre is converted to window coordinates, where nullptr means the window, and
    // the tap goes through the window's own hit testing.
    scene.window->sendTap(yes->convertPointToView({yes->bounds().midX(), yes->bounds().midY()}, nullptr));
    queue.runUntilIdle();
    EXPECT_EQ(scene.handled, Strings{"Yes"});
}

TEST(AlertControllerTest, AHandlerCanPresentTheNextAlertFromTheSameScreen)
{
    testsupport::VirtualMainQueue queue;
    Scene scene;
    auto second = ui::AlertController::create("Second", std::nullopt, ui::AlertControllerStyle::alert);
    auto first = ui::AlertController::create("First", std::nullopt, ui::AlertControllerStyle::alert);
    first->addAction(ui::AlertAction::create("Next", ui::AlertActionStyle::defaultStyle,
                                             [&](ui::AlertAction&) { scene.screen->present(second, true); }));
    scene.screen->present(first, false);
    ASSERT_TRUE(first->tapAction("Next").ok());
    queue.runUntilIdle();

    EXPECT_EQ(scene.window->topViewController(), second);
    // The alert was created with std::nullopt, so message() has no value, unlike the empty string
    // in the earlier test.
    EXPECT_FALSE(second->message().has_value());
}

TEST(AlertControllerTest, RefusalsNameWhatIsWrong)
{
    Scene scene;
    auto alert = scene.offlineAlert();
    auto notShown = alert->tapAction("OK");
    ASSERT_FALSE(notShown.ok());
    // Tapping before the alert is presented fails with a message containing "not on screen".
    EXPECT_NE(notShown.error().message.find("not on screen"), std::string::npos);

    scene.screen->present(alert, false);
    auto unknown = alert->tapAction("Cancel");
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().message.find("\"Cancel\""), std::string::npos);
    // An unknown title is refused with a message quoting both the requested title and the existing
    // one.
    EXPECT_NE(unknown.error().message.find("\"OK\""), std::string::npos);

    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::cancel));
    // One cancel-style action is accepted, and a second one throws logic_error.
    EXPECT_THROW(alert->addAction(ui::AlertAction::create("Stop", ui::AlertActionStyle::cancel)),
                 std::logic_error);
    // An action added while the alert is on screen gets its button.
    EXPECT_EQ(alert->actionButtons().size(), 2u);
    EXPECT_TRUE(scene.handled.empty());
}
