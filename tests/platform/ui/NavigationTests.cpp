/*
 * Checks the navigation controller's appearance callbacks on push and pop, animated or instant,
 * using a virtual main queue that advances time on request. It also covers how the bar hides,
 * slides and moves content, how its back control and tint behave and what it paints, and how a
 * presentation asked for during a push waits for it. Stack shows one screen in a phone-sized
 * window and clears the log, so each test compares only its own calls. BarHidingController ties
 * the bar's visibility to which screen is on top, so several tests use it.
 */
#include "platform/foundation/Console.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/RecordingController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using uitest::EventLog;
using uitest::makeLog;
using uitest::RecordingController;

namespace {

using Strings = std::vector<std::string>;

// Hides its container's bar while it is on screen, as full-screen screens do.
class BarHidingController : public RecordingController {
public:
    using RecordingController::RecordingController;
    // The base is called first, so the log entry comes before the bar changes; outside a container
    // only the log entry happens.
    void viewWillAppear(bool animated) override
    {
        RecordingController::viewWillAppear(animated);
        if (auto navigation = navigationController()) {
            navigation->setNavigationBarHidden(true);
        }
    }
    // Shows the bar again as the screen leaves, which relies on navigationController() still
    // returning the container during the pop (APoppedScreenStillFindsItsContainerAsItDisappears).
    void viewWillDisappear(bool animated) override
    {
        RecordingController::viewWillDisappear(animated);
        if (auto navigation = navigationController()) {
            navigation->setNavigationBarHidden(false);
        }
    }
};

// Initialised in order: the log, two controllers that share it, a container with A as its root,
// and a phone-sized window.
struct Stack {
    EventLog log = makeLog();
    std::shared_ptr<RecordingController> first = std::make_shared<RecordingController>("A", log);
    std::shared_ptr<RecordingController> second = std::make_shared<RecordingController>("B", log);
    std::shared_ptr<ui::NavigationController> navigation = ui::NavigationController::create(first);
    std::shared_ptr<ui::Window> window = ui::Window::create(ui::ScreenProfile::phone().bounds());

    // Clearing after showing means A's first appearance is not in the log any test compares.
    Stack()
    {
        navigation->showInWindow(window);
        log->clear();
    }
};

// Matches how RecordingController writes the flag, for example "A.viewWillDisappear(animated)".
std::string flag(bool animated)
{
    return animated ? "(animated)" : "(instant)";
}

} // namespace

// Runs each test animated and instant; the expected callback order is the same either way, only
// the suffix differs.
class PushPopTest : public testing::TestWithParam<bool> {};

TEST_P(PushPopTest, TheLeavingScreenDisappearsFirstAndTheTransitionEndsAfterTheSlide)
{
    const bool animated = GetParam();
    testsupport::VirtualMainQueue queue;
    Stack stack;
    const auto f = flag(animated);

    // The stack and B's container link change at once; the callbacks complete within pushDuration
    // of virtual time.
    stack.navigation->pushViewController(stack.second, animated);
    EXPECT_EQ(stack.navigation->topViewController(), stack.second);
    EXPECT_EQ(stack.second->navigationController(), stack.navigation);
    queue.runFor(ui::NavigationController::pushDuration);
    EXPECT_EQ(*stack.log, (Strings{"B.viewDidLoad", "A.viewWillDisappear" + f, "B.viewWillAppear" + f,
                                   "A.viewDidDisappear" + f, "B.viewDidAppear" + f}));
    // After the push only B's view remains in the container, filling its content frame, and A's
    // view is detached.
    EXPECT_EQ(stack.second->viewIfLoaded()->superview(), stack.navigation->viewIfLoaded());
    EXPECT_EQ(stack.first->viewIfLoaded()->superview(), nullptr);
    EXPECT_EQ(stack.second->viewIfLoaded()->frame(), stack.navigation->contentFrame());

    stack.log->clear();
    EXPECT_EQ(stack.navigation->popViewController(animated), stack.second);
    queue.runFor(ui::NavigationController::pushDuration);
    EXPECT_EQ(*stack.log, (Strings{"B.viewWillDisappear" + f, "A.viewWillAppear" + f,
                                   "B.viewDidDisappear" + f, "A.viewDidAppear" + f}));
    // Once the pop completes, B loses its container link and the stack holds A alone again.
    EXPECT_EQ(stack.second->navigationController(), nullptr);
    EXPECT_EQ(stack.navigation->viewControllers(),
              std::vector<std::shared_ptr<ui::ViewController>>{stack.first});
    EXPECT_EQ(stack.first->viewIfLoaded()->superview(), stack.navigation->viewIfLoaded());
}

INSTANTIATE_TEST_SUITE_P(Animation, PushPopTest, testing::Bool(),
                         [](const auto& testCase) { return testCase.param ? "animated" : "instant"; });

// Popping while the push still slides finishes the push first, so all push callbacks come before
// any pop callback.
TEST(NavigationControllerTest, AnotherChangeDuringASlideFinishesTheSlideFirst)
{
    testsupport::VirtualMainQueue queue;
    Stack stack;
    stack.navigation->pushViewController(stack.second, true);
    stack.navigation->popViewController(true);
    queue.runUntilIdle();

    EXPECT_EQ(
        *stack.log,
        (Strings{"B.viewDidLoad", "A.viewWillDisappear(animated)", "B.viewWillAppear(animated)",
                 "A.viewDidDisappear(animated)", "B.viewDidAppear(animated)", "B.viewWillDisappear(animated)",
                 "A.viewWillAppear(animated)", "B.viewDidDisappear(animated)", "A.viewDidAppear(animated)"}));
}

// Popping the only screen returns null. Pushing a screen already on the stack, or a navigation
// controller, is refused, so the stack stays at two; the capture expects two console lines from
// these calls.
TEST(NavigationControllerTest, PopAtTheFirstScreenAndPushingTwiceChangeNothing)
{
    foundation::Console::Capture console;
    Stack stack;
    EXPECT_EQ(stack.navigation->popViewController(false), nullptr);
    stack.navigation->pushViewController(stack.second, false);
    stack.navigation->pushViewController(stack.second, false);
    stack.navigation->pushViewController(ui::NavigationController::create(nullptr), false);

    EXPECT_EQ(stack.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(console.lines().size(), 2u);
}

// Returns the popped screens bottom to top. Only C, the visible one, gets disappearance calls; B,
// never shown, gets none, yet both lose their parent.
TEST(NavigationControllerTest, PopToRootReturnsThePoppedScreensAndOnlyTheTopOneDisappears)
{
    Stack stack;
    auto third = std::make_shared<RecordingController>("C", stack.log);
    stack.navigation->setViewControllers({stack.first, stack.second, third}, false);
    stack.log->clear();

    auto popped = stack.navigation->popToRootViewController(false);
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ui::ViewController>>{stack.second, third}));
    EXPECT_EQ(*stack.log, (Strings{"C.viewWillDisappear(instant)", "A.viewWillAppear(instant)",
                                   "C.viewDidDisappear(instant)", "A.viewDidAppear(instant)"}));
    EXPECT_EQ(stack.second->parent(), nullptr);
    EXPECT_EQ(third->parent(), nullptr);
}

// G hides the bar as it appears. Pushing S shows the bar with the back title "Back", since G has
// no title. Popping hides the bar again and clears the back title at the root.
TEST(NavigationControllerTest, AScreenThatHidesTheBarGetsItBackHiddenAfterAPop)
{
    auto log = makeLog();
    auto gallery = std::make_shared<BarHidingController>("G", log);
    auto navigation = ui::NavigationController::create(gallery);
    navigation->showInWindow(ui::Window::create(ui::ScreenProfile::phone().bounds()));
    auto bar = navigation->navigationBar();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(bar->isHidden());

    navigation->pushViewController(std::make_shared<RecordingController>("S", log), false);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(bar->isHidden());
    ASSERT_TRUE(bar->backTitle().has_value());
    EXPECT_EQ(*bar->backTitle(), "Back");

    navigation->popViewController(false);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(bar->backTitle().has_value());
}

// During the animated pop the container stays reachable, so S can show the bar again. The link is
// cut only once the queue has finished the pop.
TEST(NavigationControllerTest, APoppedScreenStillFindsItsContainerAsItDisappears)
{
    testsupport::VirtualMainQueue queue;
    Stack stack;
    auto settings = std::make_shared<BarHidingController>("S", stack.log);
    stack.navigation->pushViewController(settings, true);
    queue.runUntilIdle();
    EXPECT_TRUE(stack.navigation->isNavigationBarHidden());

    stack.navigation->popViewController(true);
    EXPECT_FALSE(stack.navigation->isNavigationBarHidden());
    EXPECT_EQ(settings->navigationController(), stack.navigation);
    queue.runUntilIdle();
    EXPECT_EQ(settings->navigationController(), nullptr);
}

// Animated hiding reports hidden at once and moves the bar above the top edge (maxY 0), but keeps
// it visible until its single frame animation ends. Showing unhides it at once and slides it back
// to the saved frame.
TEST(NavigationControllerTest, AnimatedHidingSlidesTheBarOutAndHidesItAtTheEnd)
{
    testsupport::VirtualMainQueue queue;
    Stack stack;
    auto bar = stack.navigation->navigationBar();
    const auto shownFrame = bar->frame();

    stack.navigation->setNavigationBarHidden(true, true);
    EXPECT_TRUE(stack.navigation->isNavigationBarHidden());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->frame().maxY(), 0);
    const auto running = ui::Animator::runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].view, bar);
    EXPECT_EQ(running[0].property, "frame");
    EXPECT_EQ(running[0].duration, ui::NavigationController::barAnimationDuration);

    queue.runFor(ui::NavigationController::barAnimationDuration);
    EXPECT_TRUE(bar->isHidden());

    stack.navigation->setNavigationBarHidden(false, true);
    EXPECT_FALSE(bar->isHidden());
    queue.runFor(ui::NavigationController::barAnimationDuration);
    EXPECT_EQ(bar->frame(), shownFrame);
}

// With the default bar the first screen fills the bounds. Once the bar is opaque, the content
// starts at the bar's bottom, and hiding the bar gives the content the whole bounds again.
TEST(NavigationControllerTest, AnOpaqueShownBarPushesTheContentDown)
{
    Stack stack;
    auto bar = stack.navigation->navigationBar();
    const auto bounds = stack.navigation->view()->bounds();
    EXPECT_EQ(stack.first->view()->frame(), bounds);

    bar->setTranslucent(false);
    // A layout pass is requested explicitly after the translucency change, before the frames are
    // checked.
    stack.navigation->view()->setNeedsLayout();
    stack.navigation->view()->layoutIfNeeded();
    EXPECT_EQ(stack.first->view()->frame().minY(), bar->frame().maxY());
    EXPECT_EQ(stack.first->view()->frame().maxY(), bounds.maxY());

    stack.navigation->setNavigationBarHidden(true);
    EXPECT_EQ(stack.first->view()->frame(), bounds);
}

// The back title is the previous screen's title. Tapping the back button pops, and the bar then
// shows that screen's title.
TEST(NavigationControllerTest, TheBackControlPopsAndShowsThePreviousTitle)
{
    testsupport::VirtualMainQueue queue;
    Stack stack;
    stack.first->setTitle("Gallery");
    stack.second->setTitle("Settings");
    stack.navigation->pushViewController(stack.second, false);
    auto bar = stack.navigation->navigationBar();
    EXPECT_EQ(bar->title(), "Settings");
    EXPECT_EQ(bar->backTitle(), std::optional<std::string>("Gallery"));

    // Lays out the bar so the back button has a frame to hit.
    stack.window->layoutIfNeeded();
    auto back = bar->backButton();
    const auto centre = back->convertPointToView({back->bounds().midX(), back->bounds().midY()}, nullptr);
    stack.window->sendTap(centre);
    queue.runUntilIdle();

    EXPECT_EQ(stack.navigation->topViewController(), stack.first);
    EXPECT_EQ(bar->title(), "Gallery");
}

// What the bar paints in a tiny bitmap: plain white by default, nothing at all over an empty image.
TEST(NavigationBarTest, AnEmptyBackgroundImageAndShadowImageLeaveTheBarTransparent)
{
    // Renders a 20 by 10 opaque bar and samples row 2 of the bar's body and the bottom row 9 at x
    // 10. With empty background and shadow images, both samples must be fully transparent.
    struct Case {
        const char* name;
        bool emptyImages;
        double expectedAlpha;
    };
    for (const auto& c : {Case{"plain", false, 1.0}, Case{"empty images", true, 0.0}}) {
        SCOPED_TRACE(c.name);
        auto bar = std::make_shared<ui::NavigationBar>();
        bar->setFrame({0, 0, 20, 10});
        bar->setTranslucent(false);
        if (c.emptyImages) {
            bar->setBackgroundImage(graphics::Image::empty(), ui::BarMetrics::defaultMetrics);
            bar->setShadowImage(graphics::Image::empty());
        }
        auto bitmap = graphics::Bitmap::create(20, 10);
        ASSERT_TRUE(bitmap.ok());
        auto context = graphics::GraphicsContext::create(*bitmap, 1);
        ui::ViewRenderer::render(*bar, context);
        auto image = context->makeImage();
        EXPECT_NEAR(image->colorAt(10, 2).alpha, c.expectedAlpha, 0.01);
        // The hairline along the bottom shows only without a shadow image.
        EXPECT_NEAR(image->colorAt(10, 9).alpha, c.emptyImages ? 0.0 : 1.0, 0.01);
    }
}

// A bar tint recolours both the title and the back button; clearing it to nullopt brings the title
// back to black.
TEST(NavigationBarTest, ATintSetOnTheBarColoursTheBackControlAndTheTitle)
{
    auto bar = std::make_shared<ui::NavigationBar>();
    bar->setTitle("Screen");
    EXPECT_EQ(bar->titleLabel()->textColor(), graphics::Color::blackColor());
    bar->setTintColor(graphics::Color::whiteColor());
    EXPECT_EQ(bar->titleLabel()->textColor(), graphics::Color::whiteColor());
    EXPECT_EQ(bar->backButton()->tintColor(), graphics::Color::whiteColor());
    bar->setTintColor(std::nullopt);
    EXPECT_EQ(bar->titleLabel()->textColor(), graphics::Color::blackColor()) << "not the system tint";
}

// A screen that presents another one from its load hook, as a screen asked to open a composer at once.
class PresentingOnLoadController : public BarHidingController {
public:
    using BarHidingController::BarHidingController;
    // The screen to present as soon as this one loads; it must be set before the push loads the
    // view.
    std::shared_ptr<ui::ViewController> onLoad;
    // present is called from viewDidLoad, which the push triggers while its own transition is
    // still starting.
    void viewDidLoad() override
    {
        BarHidingController::viewDidLoad();
        present(onLoad, true);
    }
};

// The presentation waits for the push: every push callback comes before M loads. After M is
// dismissed and S is popped, G is back on top and appeared, with the bar hidden.
TEST(NavigationControllerTest, APresentationAskedForWhileAScreenIsPushedFollowsThePush)
{
    testsupport::VirtualMainQueue queue;
    auto log = makeLog();
    auto gallery = std::make_shared<BarHidingController>("G", log);
    auto navigation = ui::NavigationController::create(gallery);
    navigation->showInWindow(ui::Window::create(ui::ScreenProfile::phone().bounds()));
    auto settings = std::make_shared<PresentingOnLoadController>("S", log);
    auto composer = std::make_shared<RecordingController>("M", log);
    settings->onLoad = composer;
    log->clear();

    navigation->pushViewController(settings, true);
    queue.runUntilIdle();
    EXPECT_EQ(*log, (Strings{"S.viewDidLoad", "G.viewWillDisappear(animated)", "S.viewWillAppear(animated)",
                             "G.viewDidDisappear(animated)", "S.viewDidAppear(animated)", "M.viewDidLoad",
                             "S.viewWillDisappear(animated)", "M.viewWillAppear(animated)",
                             "S.viewDidDisappear(animated)", "M.viewDidAppear(animated)"}));
    EXPECT_EQ(settings->presentedViewController(), composer);

    // Dismissing M puts S back on top, and its viewWillAppear hides the bar again.
    composer->dismiss(true);
    queue.runUntilIdle();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // Popping S makes G appear again, and G's own viewWillAppear keeps the bar hidden.
    navigation->popViewController(true);
    queue.runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), gallery);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(gallery->appearanceState(), ui::AppearanceState::appeared);
}
