/*
 * Tests how view controllers load their views, run appearance callbacks, present and dismiss other
 * screens in the full-screen and over-full-screen styles, forward presentation through a
 * navigation container, route touches and pass on memory warnings. Each test builds
 * RecordingController screens that share one EventLog, then compares that log with exact sequences
 * such as "A.viewDidLoad", so both the order and the count of callbacks are checked. Tests that
 * animate own a VirtualMainQueue and advance it by presentationDuration, or until idle, to finish
 * transitions. Calling log->clear() after setup keeps the setup's own callbacks out of the
 * expected sequences.
 */
#include "platform/foundation/Console.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/Visibility.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/RecordingController.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using uitest::EventLog;
using uitest::makeLog;
using uitest::RecordingController;

namespace {

using Strings = std::vector<std::string>;

// Every screen in a test is given the same log, so callbacks from different controllers interleave
// in a single order that the tests can compare.
std::shared_ptr<RecordingController> screen(const std::string& name, const EventLog& log)
{
    return std::make_shared<RecordingController>(name, log);
}

// Each call creates a window with the phone profile's bounds. The presentation tests compare view
// frames against this window's bounds.
std::shared_ptr<ui::Window> phoneWindow()
{
    return ui::Window::create(ui::ScreenProfile::phone().bounds());
}

} // namespace

TEST(ViewControllerTest, LoadsItsViewOnceOnFirstUseWithTheScreenSize)
{
    auto log = makeLog();
    auto controller = screen("A", log);
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_EQ(controller->viewIfLoaded(), nullptr);

    // The first view() call loads the view. The second call and loadViewIfNeeded must reuse it, so
    // the log below holds one viewDidLoad for three accesses.
    auto view = controller->view();
    EXPECT_EQ(controller->view(), view);
    controller->loadViewIfNeeded();

    EXPECT_EQ(*log, Strings{"A.viewDidLoad"});
    // No window is involved here, so the loaded root view takes the current screen profile's
    // bounds rather than the phone window's.
    EXPECT_EQ(view->frame(), ui::ScreenProfile::current().bounds());
    // The root view leads touches to its controller.
    EXPECT_EQ(view->nextResponder(), controller);
}

TEST(ViewControllerTest, AppearsWhenShownInAWindowAndEachStateOnlyOnce)
{
    auto log = makeLog();
    auto controller = screen("A", log);
    auto window = phoneWindow();
    controller->showInWindow(window);
    // The log below holds exactly one willAppear and one didAppear. This explicit appearance pair,
    // coming after showInWindow, must therefore add no second entries.
    controller->beginAppearanceTransition(true, true);
    controller->endAppearanceTransition();

    EXPECT_EQ(*log, (Strings{"A.viewDidLoad", "A.viewWillAppear(instant)", "A.viewDidAppear(instant)"}));
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(controller->appearanceState(), ui::AppearanceState::appeared);
}

// One row per presentation style and animation flag. For the instant rows, every entry, including
// the completion, is already in the log when present returns, so atTheEnd is empty.
struct PresentationCase {
    const char* name;
    ui::ModalPresentationStyle style;
    bool animated;
    Strings beforeTheEnd; // what happens when present returns
    Strings atTheEnd;     // what follows once the transition has run
};

// Lets googletest print a failing case by its name instead of dumping its bytes.
void PrintTo(const PresentationCase& c, std::ostream* out)
{
    *out << c.name;
}

class PresentationTest : public testing::TestWithParam<PresentationCase> {};

TEST_P(PresentationTest, RunsAppearancePairsAndTheCompletionWhenTheTransitionEnds)
{
    const auto& c = GetParam();
    // The queue supplies the time that the animated transitions run on. Nothing past the
    // synchronous part happens until runFor is called.
    testsupport::VirtualMainQueue queue;
    auto log = makeLog();
    auto presenter = screen("P", log);
    auto presented = screen("M", log);
    presented->setModalPresentationStyle(c.style);
    auto window = phoneWindow();
    presenter->showInWindow(window);
    // Drops the presenter's own load and appear entries from showInWindow, so the expected lists
    // start with the presentation.
    log->clear();

    presenter->present(presented, c.animated, [log] { log->push_back("completion"); });
    EXPECT_EQ(*log, c.beforeTheEnd);
    EXPECT_EQ(presenter->presentedViewController(), presented);
    EXPECT_EQ(presented->presentingViewController(), presenter);
    // A screen counts as being presented only while an animated transition is pending. An instant
    // presentation has already finished when present returns.
    EXPECT_EQ(presented->isBeingPresented(), c.animated);
    // Only a full-screen presentation brings its own slide; the others leave motion to the screen.
    const bool slides = c.animated && c.style == ui::ModalPresentationStyle::fullScreen;
    const auto running = ui::Animator::runningAnimations();
    // ASSERT rather than EXPECT, because the branch below indexes running[0].
    ASSERT_EQ(running.size(), slides ? 1u : 0u);
    if (slides) {
        EXPECT_EQ(running[0].view, presented->view());
        EXPECT_EQ(running[0].property, "frame");
        EXPECT_EQ(running[0].duration, ui::ViewController::presentationDuration);
        // The slide starts with the presented view's on-screen frame pushed down by the window's
        // full height, so its top edge sits at the window's bottom.
        EXPECT_EQ(presented->view()->presentationFrame().minY(), window->bounds().height());
    }
    // Advancing by exactly one presentation duration must end the slide and run the deferred
    // didAppear calls and the completion.
    queue.runFor(ui::ViewController::presentationDuration);
    EXPECT_EQ(presented->view()->frame(), window->bounds());
    Strings all = c.beforeTheEnd;
    all.insert(all.end(), c.atTheEnd.begin(), c.atTheEnd.end());
    EXPECT_EQ(*log, all);
    EXPECT_FALSE(presented->isBeingPresented());
    EXPECT_EQ(presented->window(), window);
    const bool presenterOnScreen = presenter->window() != nullptr;
    // A full-screen presentation takes the presenter's view off the window. An over-full-screen
    // one leaves it underneath the presented view.
    EXPECT_EQ(presenterOnScreen, c.style == ui::ModalPresentationStyle::overFullScreen);
    EXPECT_EQ(presenter->topPresentedViewController(), presented);

    log->clear();
    presented->dismiss(c.animated, [log] { log->push_back("dismissed"); });
    queue.runFor(ui::ViewController::presentationDuration);
    // After a full-screen dismissal the presenter comes back, so its willAppear and didAppear
    // interleave with M's disappearance before the completion. After an over-full-screen dismissal
    // the presenter never left, so it gets no calls.
    const Strings dismissal =
        c.style == ui::ModalPresentationStyle::fullScreen
            ? Strings{c.animated ? "M.viewWillDisappear(animated)" : "M.viewWillDisappear(instant)",
                      c.animated ? "P.viewWillAppear(animated)" : "P.viewWillAppear(instant)",
                      c.animated ? "M.viewDidDisappear(animated)" : "M.viewDidDisappear(instant)",
                      c.animated ? "P.viewDidAppear(animated)" : "P.viewDidAppear(instant)", "dismissed"}
            : Strings{c.animated ? "M.viewWillDisappear(animated)" : "M.viewWillDisappear(instant)",
                      c.animated ? "M.viewDidDisappear(animated)" : "M.viewDidDisappear(instant)",
                      "dismissed"};
    EXPECT_EQ(*log, dismissal);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(presented->presentingViewController(), nullptr);
    EXPECT_EQ(presented->window(), nullptr);
    EXPECT_EQ(presenter->window(), window);
    // Only the presenter's view is left on the window, so the presented view was removed and not
    // just hidden.
    EXPECT_EQ(window->subviews().size(), 1u);
}

// The last argument names each instantiated test after its case. In the animated rows, the
// did-half of each appearance pair and the completion wait for the transition to end.
INSTANTIATE_TEST_SUITE_P(
    Styles, PresentationTest,
    testing::Values(
        PresentationCase{"fullScreenAnimated",
                         ui::ModalPresentationStyle::fullScreen,
                         true,
                         {"M.viewDidLoad", "P.viewWillDisappear(animated)", "M.viewWillAppear(animated)"},
                         {"P.viewDidDisappear(animated)", "M.viewDidAppear(animated)", "completion"}},
        PresentationCase{"fullScreenInstant",
                         ui::ModalPresentationStyle::fullScreen,
                         false,
                         {"M.viewDidLoad", "P.viewWillDisappear(instant)", "M.viewWillAppear(instant)",
                          "P.viewDidDisappear(instant)", "M.viewDidAppear(instant)", "completion"},
                         {}},
        PresentationCase{"overFullScreenAnimated",
                         ui::ModalPresentationStyle::overFullScreen,
                         true,
                         {"M.viewDidLoad", "M.viewWillAppear(animated)"},
                         {"M.viewDidAppear(animated)", "completion"}},
        PresentationCase{
            "overFullScreenInstant",
            ui::ModalPresentationStyle::overFullScreen,
            false,
            {"M.viewDidLoad", "M.viewWillAppear(instant)", "M.viewDidAppear(instant)", "completion"},
            {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ViewControllerTest, RefusesASecondPresentationAndKeepsTheFirst)
{
    // Collects console output so the refusal warning can be checked below.
    foundation::Console::Capture console;
    auto log = makeLog();
    auto presenter = screen("P", log);
    auto first = screen("M", log);
    auto second = screen("N", log);
    bool secondCompleted = false;
    presenter->present(first, false);
    presenter->present(second, false, [&] { secondCompleted = true; });

    EXPECT_EQ(presenter->presentedViewController(), first);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    EXPECT_FALSE(secondCompleted);
    // The refused screen's view is never loaded, so the refusal happens before any work on the
    // second screen.
    EXPECT_FALSE(second->isViewLoaded());
    // Exactly one line is expected, so the refusal is reported once and nothing else is printed.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("already presenting"), std::string::npos);
}

TEST(ViewControllerTest, DismissingFromThePresenterAlsoRemovesScreensPresentedAboveAndOnlyOnce)
{
    testsupport::VirtualMainQueue queue;
    auto log = makeLog();
    auto bottom = screen("P", log);
    auto middle = screen("M", log);
    auto top = screen("T", log);
    // Instant presentations build the chain P presents M and M presents T without the queue.
    bottom->present(middle, false);
    middle->present(top, false);
    log->clear();

    int completions = 0;
    bottom->dismiss(true, [&] { ++completions; });
    // A second request while the first runs finishes the first and finds nothing left to dismiss.
    bottom->dismiss(true, [&] { ++completions; });
    // Runs both queued dismissals, and their completions, to the end.
    queue.runUntilIdle();

    // Both completions run: the second call still reports completion even though it finds nothing
    // left to dismiss.
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(bottom->presentedViewController(), nullptr);
    EXPECT_EQ(middle->presentedViewController(), nullptr);
    EXPECT_EQ(top->presentingViewController(), nullptr);
    // The middle screen was off screen under the top one and stays so: it gets no calls.
    EXPECT_EQ(*log, (Strings{"T.viewWillDisappear(instant)", "T.viewDidDisappear(instant)"}));
}

TEST(ViewControllerTest, DismissWithNothingPresentedStillRunsTheCompletion)
{
    auto controller = screen("A", makeLog());
    bool completed = false;
    // Nothing is presented and no queue runs, yet the completion must already have run when
    // dismiss returns.
    controller->dismiss(false, [&] { completed = true; });
    EXPECT_TRUE(completed);
}

TEST(ViewControllerTest, ScreensInAContainerPresentThroughIt)
{
    auto log = makeLog();
    auto root = screen("R", log);
    auto navigation = ui::NavigationController::create(root);
    auto alert = screen("M", log);
    // The root sits inside the navigation controller, so its presentation is made by and recorded
    // on the container.
    root->present(alert, false);

    EXPECT_EQ(navigation->presentedViewController(), alert);
    EXPECT_EQ(root->presentedViewController(), alert);
    // The alert's presenter is the container and not the root, although the root also reports the
    // alert as its presented screen.
    EXPECT_EQ(alert->presentingViewController(), navigation);
    EXPECT_EQ(navigation->visibleViewController(), alert);

    // Dismissal asked of the screen inside the container reaches the container's presentation.
    root->dismiss(false);
    // The container's presentation is cleared after the root asks to dismiss.
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST(ViewControllerTest, TouchesOutsideControlsReachTheControllerAndTapsOnControlsDoNot)
{
    auto log = makeLog();
    auto controller = screen("A", log);
    auto window = phoneWindow();
    controller->showInWindow(window);
    // The button's frame (10, 10, 100, 44) contains the tap at (50, 30) below but not the one at
    // (200, 400).
    auto button = ui::Button::create(ui::ButtonType::system, {10, 10, 100, 44});
    int taps = 0;
    button->addTarget([&](ui::Control&) { ++taps; }, ui::ControlEvent::touchUpInside);
    controller->view()->addSubview(button);
    log->clear();

    // The button consumes the tap and runs its target. The controller's log stays empty, so the
    // touch did not travel up the chain.
    window->sendTap({50, 30});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(log->empty());

    // A tap outside any control reaches the controller. The expected log holds a single
    // touchesBegan entry for the whole tap.
    window->sendTap({200, 400});
    EXPECT_EQ(*log, Strings{"A.touchesBegan"});
}

TEST(ViewControllerTest, MemoryWarningsReachContainedAndPresentedScreens)
{
    auto log = makeLog();
    auto first = screen("A", log);
    auto navigation = ui::NavigationController::create(first);
    auto second = screen("B", log);
    // A is pushed first and B second, which fixes the order of their warnings below.
    navigation->pushViewController(second, false);
    auto presented = screen("M", log);
    second->present(presented, false);
    log->clear();

    // The warning is delivered to the container and must reach both stacked screens in push order,
    // then the screen presented from B.
    ui::ViewController::deliverMemoryWarning(navigation);
    EXPECT_EQ(*log, (Strings{"A.didReceiveMemoryWarning", "B.didReceiveMemoryWarning",
                             "M.didReceiveMemoryWarning"}));
}

namespace {

// Presents `onLoad` from its load hook, before its view is in any window.
class PresentingOnLoad : public RecordingController {
public:
    using RecordingController::RecordingController;
    // The screen to present once the view loads. In rows without nesting it stays null, and
    // present is still called with it.
    std::shared_ptr<ui::ViewController> onLoad;
    // Calls the base hook before presenting, so the log shows this screen's viewDidLoad ahead of
    // the presented screen's entries.
    void viewDidLoad() override
    {
        RecordingController::viewDidLoad();
        present(onLoad, true);
    }
};

} // namespace

TEST(ViewControllerTest, AScreenPresentedBeforeItsPresenterIsInAWindowComesOnScreenWithIt)
{
    // Each row combines the container, the style and the nesting that decide what must end up on
    // the window.
    const struct {
        const char* name;
        bool inContainer;
        ui::ModalPresentationStyle style;
        bool nested; // the presented screen presents a third one from its own load hook
    } cases[] = {
        {"an alert over the root", false, ui::ModalPresentationStyle::overFullScreen, false},
        {"an alert over a screen in a container", true, ui::ModalPresentationStyle::overFullScreen, false},
        {"a full-screen screen over the root", false, ui::ModalPresentationStyle::fullScreen, false},
        {"a dialog that presents from its own load hook", true, ui::ModalPresentationStyle::overFullScreen,
         true},
    };
    // Each row builds its own queue, log, screens and window, so no state carries over between
    // rows. SCOPED_TRACE tags failures with the row's name.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        testsupport::VirtualMainQueue queue;
        auto log = makeLog();
        auto presenter = std::make_shared<PresentingOnLoad>("P", log);
        auto presented = std::make_shared<PresentingOnLoad>("M", log);
        presented->setModalPresentationStyle(row.style);
        presenter->onLoad = presented;
        auto third = screen("T", log);
        third->setModalPresentationStyle(ui::ModalPresentationStyle::overFullScreen);
        if (row.nested) {
            presented->onLoad = third;
        }
        // The window's root is either the presenter itself or a navigation controller wrapping it.
        std::shared_ptr<ui::ViewController> root = presenter;
        if (row.inContainer) {
            root = ui::NavigationController::create(presenter);
        }
        auto window = phoneWindow();
        // Setting the root loads the presenter's view, and its load hook then presents M while the
        // window is already being set up.
        window->setRootViewController(root);
        // The presentations from the load hooks are animated, so the queue runs until every
        // transition has finished.
        queue.runUntilIdle();

        // Back to front: the presenter's screen, then each presented screen over it, each drawn once.
        const std::map<const ui::View*, std::string> names{
            {root->view().get(), "root"}, {presented->view().get(), "M"}, {third->view().get(), "T"}};
        // Lists the window's subviews back to front. Views outside the map fall back to debugName
        // so that an unexpected view shows up in the failure. Every subview must also be visible.
        auto onWindow = [&] {
            Strings shown;
            for (const auto& view : window->subviews()) {
                shown.push_back(names.count(view.get()) ? names.at(view.get()) : view->debugName());
                EXPECT_TRUE(ui::Visibility::isVisible(*view)) << shown.back();
            }
            return shown;
        };
        // With nesting, T is stacked over M, and each presented view is a direct subview of the
        // window above the root.
        EXPECT_EQ(onWindow(), row.nested ? (Strings{"root", "M", "T"}) : (Strings{"root", "M"}));
        EXPECT_EQ(window->topViewController(), row.nested ? third : presented);
        // The animated presentation must end with exactly one animated didAppear for M, even
        // though its presenter came on screen only afterwards.
        EXPECT_EQ(std::count(log->begin(), log->end(), "M.viewDidAppear(animated)"), 1)
            << testing::PrintToString(*log);

        // Dismissing takes the presented screens off the window again.
        presenter->dismiss(false);
        // Dismissing from the presenter removes M, and also T when it is present, from the window.
        queue.runUntilIdle();
        EXPECT_EQ(onWindow(), Strings{"root"});
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
    }
}

TEST(ViewControllerTest, AScreenDismissedBeforeItsPresenterIsInAWindowNeverComesOnScreen)
{
    testsupport::VirtualMainQueue queue;
    auto log = makeLog();
    auto presenter = std::make_shared<PresentingOnLoad>("P", log);
    auto presented = screen("M", log);
    presented->setModalPresentationStyle(ui::ModalPresentationStyle::overFullScreen);
    presenter->onLoad = presented;
    // Loading runs the load hook, which presents M before any window exists.
    presenter->loadViewIfNeeded();
    // The presentation is undone before the presenter reaches a window, so nothing is left to show
    // later.
    presenter->dismiss(false);

    auto window = phoneWindow();
    window->setRootViewController(presenter);
    queue.runUntilIdle();
    // Only the presenter's view is on the window, and it is the top controller. The earlier
    // presentation left no trace.
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], presenter->view());
    EXPECT_EQ(window->topViewController(), presenter);
}
