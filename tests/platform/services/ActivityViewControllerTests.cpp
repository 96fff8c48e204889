/*
 * Exercises the share sheet built from one line of text: how it is laid out on each screen
 * profile, which activities it lists, and how each choice ends. Every test installs a recording
 * URL opener as current for its lifetime. Each test presents the sheet on a ScreenFixture's root
 * and runs the fixture's main queue until idle, so animations and callbacks finish. The completion
 * handler writes into a Finished record, which tells whether the sheet ended, with which activity
 * type, and whether it completed.
 */
#include "platform/services/ActivityViewController.h"
#include "platform/services/Clipboard.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/ui/Button.h"
#include "tests/platform/services/ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using services::ActivityViewController;

// The text holds a link, so the sheet also offers Open Link; text without a link lists only Copy,
// Mail and Cancel, as TapOutsideCancelsOnce shows.
const std::string shareText =
    "Check out this wallpaper app: https://apps.example.com/app/wallpapers/id1000000000";

// Records what the completion handler last reported: done stays false until the handler runs, and
// type is empty when the sheet closed without a choice.
struct Finished {
    bool done = false;
    std::optional<std::string> type;
    bool completed = false;
};

class ActivitySheetTest : public testing::Test {
protected:
    // Keeps whichever opener was current so the destructor can put it back, and routes every URL
    // the sheet opens into the recording opener that the tests inspect.
    ActivitySheetTest() { previousOpener = services::UrlOpener::setCurrent(opener); }
    ~ActivitySheetTest() override { services::UrlOpener::setCurrent(previousOpener); }

    std::shared_ptr<ActivityViewController> present(servicestest::ScreenFixture& screen, Finished& finished)
    {
        auto sheet = ActivityViewController::create({shareText});
        // The handler captures finished by reference, so the Finished passed in must outlive the
        // sheet's completion.
        sheet->setCompletionWithItemsHandler([&finished](std::optional<std::string> type, bool completed) {
            finished = Finished{true, std::move(type), completed};
        });
        screen.root->present(sheet, true);
        // Running until idle lets the animated presentation finish before the caller taps or
        // performs an activity.
        screen.main.runUntilIdle();
        return sheet;
    }

    std::shared_ptr<services::RecordingUrlOpener> opener = std::make_shared<services::RecordingUrlOpener>();
    std::shared_ptr<services::UrlOpener> previousOpener;
};

TEST_F(ActivitySheetTest, PopoverOnlyOnATabletAnchoredAtItsSourceView)
{
    struct Case {
        ui::ScreenProfile profile;
        bool popover;
    };
    for (const auto& c : {Case{ui::ScreenProfile::phone(), false}, Case{ui::ScreenProfile::tablet(), true}}) {
        SCOPED_TRACE(c.profile.name);
        servicestest::ScreenFixture screen(c.profile);
        auto button = ui::Button::create(ui::ButtonType::system, {300, 300, 120, 40});
        screen.root->view()->addSubview(button);

        auto sheet = ActivityViewController::create({shareText});
        // Only the tablet profile gets a popover controller; on a phone there is nothing to
        // anchor.
        ASSERT_EQ(sheet->popoverPresentationController() != nullptr, c.popover);
        if (auto popover = sheet->popoverPresentationController()) {
            popover->setSourceView(button);
            EXPECT_EQ(popover->sourceView(), button);
        }
        screen.root->present(sheet, false);
        screen.main.runUntilIdle();
        const auto box = sheet->view()->viewWithIdentifier("activitySheet")->frame();
        if (c.popover) {
            // The button frame is 300,300,120,40, so its bottom edge is at 340 and the sheet
            // starts 8 points lower; its centre x is 300 + 120 / 2 = 360.
            EXPECT_DOUBLE_EQ(box.minY(), 340 + 8) << "just below the source view";
            EXPECT_DOUBLE_EQ(box.midX(), 360) << "centred on it";
        } else {
            // On a phone the sheet spans the screen width less 8 points on each side and sits in
            // the lower half.
            EXPECT_DOUBLE_EQ(box.width(), c.profile.size.width - 16) << "a full-width sheet";
            EXPECT_GT(box.minY(), c.profile.size.height / 2);
        }
    }
}

TEST_F(ActivitySheetTest, CopyPutsTheTextOnTheClipboard)
{
    servicestest::ScreenFixture screen;
    Finished finished;
    auto sheet = present(screen, finished);
    EXPECT_EQ(sheet->activityTitles(), (std::vector<std::string>{"Copy", "Mail", "Open Link", "Cancel"}));

    auto copy = sheet->view()->viewWithIdentifier("activity.Copy");
    ASSERT_TRUE(copy);
    // The tap goes to the Copy view's centre, converted with a null target view into the
    // coordinates sendTap takes, so it passes through hit-testing like a real touch.
    screen.window->sendTap(copy->convertPointToView({copy->bounds().midX(), copy->bounds().midY()}, nullptr));
    screen.main.runUntilIdle();
    ASSERT_TRUE(finished.done);
    EXPECT_EQ(finished.type, ActivityViewController::activityTypeCopyToPasteboard);
    EXPECT_TRUE(finished.completed);
    EXPECT_EQ(services::Clipboard::general().string(), shareText);
    // Choosing an activity also dismisses the sheet, which leaves the root on top.
    EXPECT_EQ(screen.window->topViewController(), screen.root);
}

TEST_F(ActivitySheetTest, MailAndLinkGoToTheDesktopThroughTheOpener)
{
    servicestest::ScreenFixture screen;
    // Each pass presents a fresh sheet on the same screen, so the one opener collects both URLs in
    // order.
    for (const std::string title : {"Mail", "Open Link"}) {
        Finished finished;
        auto sheet = present(screen, finished);
        ASSERT_TRUE(sheet->performActivity(title));
        screen.main.runUntilIdle();
        EXPECT_TRUE(finished.done && finished.completed) << title;
    }
    // Mail hands over a mailto: URL whose body is the whole text percent-encoded, with blanks as
    // %20, the colon as %3A and slashes as %2F; Open Link hands over only the link found in the
    // text.
    EXPECT_EQ(
        opener->openedURLs(),
        (std::vector<std::string>{"mailto:?body=Check%20out%20this%20wallpaper%20app%3A%20https%3A%2F%2Fapps."
                                  "example.com%2Fapp%2Fwallpapers%2Fid1000000000",
                                  "https://apps.example.com/app/wallpapers/id1000000000"}));
    // A newline in the text becomes CR LF, %0D%0A, in the mail body.
    EXPECT_EQ(ActivityViewController::mailURL("a\nb"), "mailto:?body=a%0D%0Ab");
}

TEST_F(ActivitySheetTest, TapOutsideCancelsOnce)
{
    servicestest::ScreenFixture screen;
    Finished finished;
    auto sheet = present(screen, finished);
    EXPECT_EQ(ActivityViewController::create({"no link here"})->activityTitles(),
              (std::vector<std::string>{"Copy", "Mail", "Cancel"}));
    // A tap at 20,40, away from the sheet, starts dismissing it.
    screen.window->sendTap({20, 40});
    // performActivity returns false once dismissal has begun, even before the queue has run.
    EXPECT_FALSE(sheet->performActivity("Copy")) << "a closing sheet takes no second choice";
    screen.main.runUntilIdle();
    EXPECT_TRUE(finished.done);
    // A cancel reports no activity type and not completed, and the opener receives no call at all.
    EXPECT_FALSE(finished.type);
    EXPECT_FALSE(finished.completed);
    EXPECT_EQ(screen.window->topViewController(), screen.root);
    EXPECT_TRUE(opener->calls().empty());
}

} // namespace
