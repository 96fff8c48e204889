#include "platform/kits/Banner.h"
#include "platform/kits/BannerQueue.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using kits::Banner;
using kits::BannerPosition;
using kits::BannerQueue;
using kits::BannerStyle;
using kits::QueuePosition;

class BannerQueueTest : public ::testing::Test {
protected:
    std::shared_ptr<Banner> banner(const std::string& title, std::optional<double> duration = std::nullopt)
    {
        auto b = Banner::create(title, "sub " + title, nullptr, nullptr, BannerStyle::info);
        if (duration) {
            b->setDuration(*duration);
        }
        return b;
    }

    testsupport::VirtualMainQueue main;
    std::shared_ptr<BannerQueue> queue = BannerQueue::create();
};

TEST_F(BannerQueueTest, ShowsOneAtATimeInOrderEachForItsDuration)
{
    auto first = banner("first", 2.0);
    auto second = banner("second", 1.2);
    auto third = banner("third");
    first->show(QueuePosition::back, BannerPosition::top, queue);
    second->show(QueuePosition::back, BannerPosition::top, queue);
    third->show(QueuePosition::back, BannerPosition::bottom, queue);

    EXPECT_EQ(queue->currentBanner(), first);
    EXPECT_EQ(queue->waitingCount(), 2u);
    EXPECT_EQ(second->state(), Banner::State::queued);

    main.runFor(1.9);
    EXPECT_EQ(first->state(), Banner::State::displaying);
    main.runFor(0.2); // 2.1: sliding out, nothing else on screen yet
    EXPECT_EQ(first->state(), Banner::State::dismissing);
    EXPECT_EQ(queue->currentBanner(), first);
    main.runUntilIdle();

    const auto& history = queue->history();
    ASSERT_EQ(history.size(), 3u);
    const double slide = BannerQueue::slideDuration;
    const struct {
        const char* title;
        double shownAt;
        double duration;
    } expected[] = {
        {"first", 0.0, 2.0},
        {"second", 2.0 + slide, 1.2},
        {"third", 3.2 + 2 * slide, Banner::defaultDuration},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(history[i].title, expected[i].title);
        EXPECT_EQ(history[i].subtitle, std::string("sub ") + expected[i].title);
        EXPECT_DOUBLE_EQ(history[i].shownAt, expected[i].shownAt);
        EXPECT_DOUBLE_EQ(history[i].duration, expected[i].duration);
        ASSERT_TRUE(history[i].dismissedAt.has_value());
        EXPECT_DOUBLE_EQ(*history[i].dismissedAt - history[i].shownAt, expected[i].duration);
    }
    EXPECT_EQ(history[2].position, BannerPosition::bottom);
    EXPECT_EQ(queue->currentBanner(), nullptr);
    EXPECT_EQ(third->state(), Banner::State::removed);
}

TEST_F(BannerQueueTest, FrontPositionGoesAheadOfWaitingBannersWithoutInterrupting)
{
    auto onScreen = banner("on screen", 1.0);
    auto waiting = banner("waiting", 1.0);
    auto urgent = banner("urgent", 1.0);
    onScreen->show(QueuePosition::back, BannerPosition::top, queue);
    waiting->show(QueuePosition::back, BannerPosition::top, queue);
    urgent->show(QueuePosition::front, BannerPosition::top, queue);
    EXPECT_EQ(queue->currentBanner(), onScreen);

    main.runUntilIdle();
    ASSERT_EQ(queue->history().size(), 3u);
    EXPECT_EQ(queue->history()[1].title, "urgent");
    EXPECT_EQ(queue->history()[2].title, "waiting");
}

TEST_F(BannerQueueTest, TapRunsHandlerOnceAndDismissesOnlyWhenAsked)
{
    for (bool dismissOnTap : {false, true}) {
        SCOPED_TRACE(dismissOnTap);
        auto q = BannerQueue::create();
        int taps = 0;
        auto b = banner("tap me", 3.0);
        b->setDismissOnTap(dismissOnTap);
        b->setOnTap([&] { ++taps; });

        b->tap(); // not on screen yet: nothing
        EXPECT_EQ(taps, 0);
        b->show(QueuePosition::back, BannerPosition::top, q);
        main.runFor(0.5);
        b->tap();
        EXPECT_EQ(taps, 1);
        EXPECT_EQ(b->state(), dismissOnTap ? Banner::State::dismissing : Banner::State::displaying);
        b->tap(); // a tap on a banner that is leaving is ignored
        EXPECT_EQ(taps, dismissOnTap ? 1 : 2);
        EXPECT_TRUE(q->history().back().tapped);

        // Tapped away: the next banner follows the slide-out, not the rest of the old duration.
        auto next = banner("next", 1.0);
        next->show(QueuePosition::back, BannerPosition::top, q);
        main.runFor(BannerQueue::slideDuration);
        EXPECT_EQ(q->currentBanner(), dismissOnTap ? next : b);
        main.runUntilIdle();
    }
}

TEST_F(BannerQueueTest, TapWithoutHandlerOrDismissalChangesNothing)
{
    auto b = banner("plain", 2.0);
    b->show(QueuePosition::back, BannerPosition::top, queue);
    b->tap();
    EXPECT_EQ(b->state(), Banner::State::displaying);
    main.runUntilIdle();
    EXPECT_DOUBLE_EQ(*queue->history().back().dismissedAt, 2.0);
}

TEST_F(BannerQueueTest, DismissingAWaitingBannerSkipsItAndABannerShowsOnlyOnce)
{
    auto a = banner("a", 1.0);
    auto b = banner("b", 1.0);
    auto c = banner("c", 1.0);
    a->show(QueuePosition::back, BannerPosition::top, queue);
    b->show(QueuePosition::back, BannerPosition::top, queue);
    c->show(QueuePosition::back, BannerPosition::top, queue);
    b->dismiss();
    a->show(QueuePosition::back, BannerPosition::top, queue); // already queued: ignored
    main.runUntilIdle();
    a->show(QueuePosition::back, BannerPosition::top, queue); // already shown: ignored
    main.runUntilIdle();

    ASSERT_EQ(queue->history().size(), 2u);
    EXPECT_EQ(queue->history()[0].title, "a");
    EXPECT_EQ(queue->history()[1].title, "c");
    EXPECT_EQ(b->state(), Banner::State::removed);
}

TEST_F(BannerQueueTest, HandlerThatShowsAnotherBannerQueuesItBehind)
{
    auto follow = banner("follow-up", 1.0);
    auto first = banner("first", 1.0);
    first->setDismissOnTap(true);
    first->setOnTap([&] { follow->show(QueuePosition::back, BannerPosition::top, queue); });
    first->show(QueuePosition::back, BannerPosition::top, queue);
    first.reset(); // the queue keeps it alive
    queue->currentBanner()->tap();
    main.runUntilIdle();
    ASSERT_EQ(queue->history().size(), 2u);
    EXPECT_EQ(queue->history()[1].title, "follow-up");
}

TEST_F(BannerQueueTest, RefusesDurationsThatCouldNeverEnd)
{
    auto b = banner("d", 1.5);
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        b->setDuration(bad);
        EXPECT_DOUBLE_EQ(b->duration(), 1.5);
    }
    b->setDuration(0);
    EXPECT_DOUBLE_EQ(b->duration(), 0.0);
}

TEST_F(BannerQueueTest, RemoveAllClearsScreenAndWaitingBanners)
{
    auto a = banner("a", 1.0);
    auto b = banner("b", 1.0);
    a->show(QueuePosition::back, BannerPosition::top, queue);
    b->show(QueuePosition::back, BannerPosition::top, queue);
    queue->removeAll();
    EXPECT_EQ(queue->currentBanner(), nullptr);
    EXPECT_EQ(queue->waitingCount(), 0u);
    main.runUntilIdle(); // the old timers find nothing to do
    EXPECT_EQ(queue->history().size(), 1u);
    EXPECT_FALSE(queue->history()[0].dismissedAt.has_value());
}

TEST(BannerQueueClock, ABannerLeftOnAReplacedMainQueueDoesNotStallTheNext)
{
    auto queue = BannerQueue::create();
    {
        testsupport::VirtualMainQueue earlier;
        Banner::create("orphan")->show(QueuePosition::back, BannerPosition::top, queue);
    }
    testsupport::VirtualMainQueue main;
    auto next = Banner::create("next");
    next->show(QueuePosition::back, BannerPosition::top, queue);
    EXPECT_EQ(queue->currentBanner(), next);
}

TEST(BannerColorsTest, EachStyleHasItsOwnLookAndNumbersMapAsCallersPassThem)
{
    const struct {
        int number;
        BannerStyle style;
    } table[] = {{0, BannerStyle::danger},  {1, BannerStyle::info},    {2, BannerStyle::info},
                 {3, BannerStyle::success}, {4, BannerStyle::warning}, {-7, BannerStyle::info}};
    for (const auto& row : table) {
        EXPECT_EQ(kits::bannerStyleFromNumber(row.number), row.style) << row.number;
    }
    const BannerStyle styles[] = {BannerStyle::danger, BannerStyle::info, BannerStyle::success,
                                  BannerStyle::warning};
    for (auto a : styles) {
        for (auto b : styles) {
            if (a != b) {
                EXPECT_NE(kits::BannerColors::defaultColor(a), kits::BannerColors::defaultColor(b));
            }
        }
    }
}

} // namespace
