#include "platform/kits/Banner.h"
#include "platform/kits/BannerQueue.h"
#include "platform/kits/BannerView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDelegate.h"

#include <gtest/gtest.h>

namespace {

using kits::Banner;
using kits::BannerPosition;
using kits::BannerQueue;
using kits::BannerStyle;
using kits::QueuePosition;

// An application whose delegate holds a phone-sized window, as the front ends set it up.
class BannerViewTest : public ::testing::Test {
protected:
    BannerViewTest()
    {
        auto app = std::make_shared<ui::Application>();
        auto delegate = std::make_shared<testsupport::WindowDelegate>();
        delegate->setWindow(window);
        app->setDelegate(delegate);
        previous = ui::Application::setShared(app);
    }
    ~BannerViewTest() override
    {
        ui::Animator::cancelAll();
        ui::Application::setShared(previous);
    }

    std::shared_ptr<kits::BannerView> bannerViewIn(const std::shared_ptr<ui::View>& host)
    {
        return std::dynamic_pointer_cast<kits::BannerView>(host->viewWithIdentifier("banner"));
    }

    testsupport::VirtualMainQueue main;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 390, 844});
    std::shared_ptr<ui::Application> previous;
    std::shared_ptr<BannerQueue> queue = BannerQueue::create();
};

TEST_F(BannerViewTest, SlidesInOverTheWindowAtTheChosenEdgeAndLeavesAfterItsDuration)
{
    for (auto position : {BannerPosition::top, BannerPosition::bottom}) {
        SCOPED_TRACE(position == BannerPosition::top ? "top" : "bottom");
        auto banner = Banner::create("Saved", "Wallpaper saved", nullptr, nullptr, BannerStyle::success);
        banner->setDuration(1.2);
        banner->show(QueuePosition::back, position, queue);

        auto view = bannerViewIn(window);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(window->subviews().back(), view); // in front of everything already on screen
        EXPECT_EQ(view->titleLabel()->text(), "Saved");
        EXPECT_EQ(view->subtitleLabel()->text(), "Wallpaper saved");
        EXPECT_EQ(view->backgroundColor(), kits::BannerColors::defaultColor(BannerStyle::success));

        const auto frame = view->frame();
        EXPECT_DOUBLE_EQ(frame.width(), 390);
        EXPECT_GE(frame.height(), kits::BannerView::minimumHeight);
        EXPECT_DOUBLE_EQ(frame.minY(), position == BannerPosition::top ? 0.0 : 844 - frame.height());
        // Starts off screen and slides in.
        const auto start = view->presentationFrame();
        EXPECT_TRUE(position == BannerPosition::top ? start.maxY() <= 0 : start.minY() >= 844);
        main.runFor(BannerQueue::slideDuration);
        EXPECT_EQ(view->presentationFrame(), frame);

        main.runFor(1.2); // slide-out has run its course
        EXPECT_EQ(bannerViewIn(window), nullptr);
        EXPECT_EQ(banner->view(), nullptr);
    }
}

TEST_F(BannerViewTest, ATapOnTheDrawnBannerIsTheBannersTap)
{
    int taps = 0;
    auto banner = Banner::create("Saved", "tap", nullptr, nullptr, BannerStyle::success);
    banner->setDismissOnTap(true);
    banner->setOnTap([&] { ++taps; });
    banner->show(QueuePosition::back, BannerPosition::top, queue);
    main.runFor(BannerQueue::slideDuration);

    const auto frame = banner->view()->frame();
    window->sendTap({frame.midX(), frame.midY()});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(banner->state(), Banner::State::dismissing);
    window->sendTap({195, 600}); // elsewhere: not the banner
    EXPECT_EQ(taps, 1);
}

TEST_F(BannerViewTest, SideViewsSitBesideTheText)
{
    auto left = ui::View::create({0, 0, 10, 10});
    auto right = ui::View::create({0, 0, 10, 10});
    auto banner = Banner::create("T", "S", left, right, BannerStyle::info);
    banner->show(QueuePosition::back, BannerPosition::top, queue);
    auto view = banner->view();
    ASSERT_NE(view, nullptr);
    view->layoutIfNeeded();
    EXPECT_EQ(left->superview(), view);
    EXPECT_EQ(right->superview(), view);
    const auto title = view->titleLabel()->frame();
    EXPECT_LE(left->frame().maxX(), title.minX());
    EXPECT_LE(title.maxX(), right->frame().minX());
}

TEST_F(BannerViewTest, ShownOnAScreenItIsDrawnOverThatScreen)
{
    auto screen = std::make_shared<ui::ViewController>();
    screen->view()->setFrame({0, 0, 300, 500});
    auto banner = Banner::create("On screen", "", nullptr, nullptr, BannerStyle::warning);
    banner->show(QueuePosition::back, BannerPosition::bottom, queue, screen);
    auto view = bannerViewIn(screen->view());
    ASSERT_NE(view, nullptr);
    EXPECT_DOUBLE_EQ(view->frame().width(), 300);
    EXPECT_DOUBLE_EQ(view->frame().maxY(), 500);
    EXPECT_EQ(bannerViewIn(window), nullptr); // not over the window: the screen was given
}

TEST_F(BannerViewTest, WithoutAWindowBannersAreStillTimedAndRecorded)
{
    ui::Application::shared().setDelegate(nullptr);
    auto banner = Banner::create("Headless", "no window", nullptr, nullptr, BannerStyle::danger);
    banner->setDuration(2.0);
    banner->show(QueuePosition::back, BannerPosition::top, queue);
    EXPECT_EQ(banner->view(), nullptr);
    EXPECT_EQ(queue->currentBanner(), banner);
    main.runUntilIdle();
    ASSERT_EQ(queue->history().size(), 1u);
    EXPECT_DOUBLE_EQ(*queue->history()[0].dismissedAt, 2.0);
}

} // namespace
