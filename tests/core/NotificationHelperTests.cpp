/*
 * Tests NotificationHelper::showBanner against the shared banner queue and a recording URL opener.
 * An int style picks the banner's look, duration and tap behaviour; of the styles tested, only 3
 * opens the photos URL when tapped and is dismissed by the tap. The fixture empties the queue,
 * installs a fresh Application and swaps in the recording opener, restoring the previous ones
 * afterwards. Tap handling and dismissals run on the virtual main queue, so runUntilIdle must run
 * before the opener or the history is read.
 */
#include "core/NotificationHelper.h"
#include "platform/kits/Banner.h"
#include "platform/kits/BannerQueue.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Application.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using kits::Banner;
using kits::BannerQueue;
using kits::BannerStyle;

// Banners go to the process's shared queue; each test starts it empty, without a window, with the
// URL opener recorded.
class NotificationHelperTest : public ::testing::Test {
protected:
    NotificationHelperTest()
    {
        queue().removeAll();
        queue().clearHistory();
        previousApplication = ui::Application::setShared(std::make_shared<ui::Application>());
        // setCurrent returns the opener it replaces, kept so the destructor can restore it.
        previousOpener = services::UrlOpener::setCurrent(opener);
    }
    ~NotificationHelperTest() override
    {
        queue().removeAll();
        queue().clearHistory();
        services::UrlOpener::setCurrent(previousOpener);
        ui::Application::setShared(previousApplication);
    }
    static BannerQueue& queue() { return BannerQueue::defaultQueue(); }

    testsupport::VirtualMainQueue main;
    std::shared_ptr<services::RecordingUrlOpener> opener = std::make_shared<services::RecordingUrlOpener>();
    std::shared_ptr<services::UrlOpener> previousOpener;
    std::shared_ptr<ui::Application> previousApplication;
};

TEST_F(NotificationHelperTest, EachStyleGetsItsDurationTapAndLook)
{
    const struct {
        // The style is a plain int: 0, 1, 3 and 4 give danger, info, success and warning; danger
        // stays 2.0 s, success 1.2 s, the others the Banner default.
        int style;
        BannerStyle look;
        double duration;
        bool opensPhotos;
    } cases[] = {
        {0, BannerStyle::danger, 2.0, false},
        {1, BannerStyle::info, Banner::defaultDuration, false},
        {3, BannerStyle::success, 1.2, true},
        {4, BannerStyle::warning, Banner::defaultDuration, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.style);
        // A temporary helper is enough, because the banner lands in the shared queue.
        NotificationHelper().showBanner("Title", "Subtitle ", row.style);
        auto banner = queue().currentBanner();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->title(), "Title");
        EXPECT_EQ(banner->subtitle(), "Subtitle ");
        EXPECT_EQ(banner->style(), row.look);
        EXPECT_EQ(banner->leftView(), nullptr);
        EXPECT_EQ(banner->rightView(), nullptr);
        EXPECT_EQ(banner->backgroundColor(), kits::BannerColors::defaultColor(row.look));
        EXPECT_DOUBLE_EQ(banner->duration(), row.duration);
        // dismissOnTap and a tap handler go together: only the photos-opening style has either.
        EXPECT_EQ(banner->dismissOnTap(), row.opensPhotos);
        EXPECT_EQ(banner->hasTapHandler(), row.opensPhotos);
        EXPECT_EQ(banner->bannerPosition(), kits::BannerPosition::top);

        // Running the main queue after the tap lets the handler and the timed dismissal finish
        // before the checks.
        banner->tap();
        main.runUntilIdle();
        EXPECT_EQ(opener->openedURLs(), row.opensPhotos ? std::vector<std::string>{"photos-redirect://"}
                                                        : std::vector<std::string>{});
        const auto& shown = queue().history().back();
        EXPECT_TRUE(shown.tapped);
        // A tapped style-3 banner goes at once; the others stay their full time.
        EXPECT_DOUBLE_EQ(*shown.dismissedAt - shown.shownAt, row.opensPhotos ? 0.0 : row.duration);
        // Fresh history and a fresh opener per row, so each row's URL list and last history entry
        // are its own.
        queue().clearHistory();
        opener = std::make_shared<services::RecordingUrlOpener>();
        services::UrlOpener::setCurrent(opener);
    }
}

TEST_F(NotificationHelperTest, EverySuccessBannerOpensPhotosEvenWhenItSaysNothingOfThem)
{
    NotificationHelper().showBanner("Sent", "Thank you for your feedback.", 3);
    queue().currentBanner()->tap();
    main.runUntilIdle();
    // The subtitle is the feedback thank-you, yet style 3 still opens photos: the tap action
    // follows the style alone.
    EXPECT_EQ(opener->openedURLs(), std::vector<std::string>{"photos-redirect://"});
}

TEST_F(NotificationHelperTest, BannersOfTwoHelpersShareTheQueueInOrderEachForItsDuration)
{
    NotificationHelper gallery;
    NotificationHelper feedback;
    gallery.showBanner("Saved", "Wallpaper saved to your photos library. Open? ", 3);
    feedback.showBanner("Error", "Please use the contact us button on the settings menu.", 0);
    gallery.showBanner("Empty Field", "Field Can't Be Empty", 4);
    feedback.showBanner("Empty Field", "Field Can't Be Empty", 4);
    main.runUntilIdle();

    const auto& history = queue().history();
    ASSERT_EQ(history.size(), 4u);
    const char* titles[] = {"Saved", "Error", "Empty Field", "Empty Field"};
    const double durations[] = {1.2, 2.0, Banner::defaultDuration, Banner::defaultDuration};
    // Banners show one after another on virtual time from 0; each starts one slide duration after
    // the previous is dismissed, e.g. "Saved" runs from 0 to 1.2, then "Error" starts at 1.2 +
    // slideDuration.
    double expectedStart = 0;
    for (std::size_t i = 0; i < history.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(history[i].title, titles[i]);
        EXPECT_DOUBLE_EQ(history[i].shownAt, expectedStart);
        EXPECT_DOUBLE_EQ(*history[i].dismissedAt - history[i].shownAt, durations[i]);
        expectedStart = *history[i].dismissedAt + BannerQueue::slideDuration;
    }
    // The same call on either instance gives the same banner.
    EXPECT_EQ(history[2].subtitle, history[3].subtitle);
    EXPECT_EQ(history[2].style, history[3].style);
    EXPECT_EQ(history[2].duration, history[3].duration);
}

} // namespace
