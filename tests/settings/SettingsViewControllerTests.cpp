/*
 * Tests the settings screen built from the storyboard. The areas covered are the contactOnly
 * hand-off that opens the contact mail on load, the button layout, the segues from the gallery and
 * text generator, URL opening, the share sheet, the navigation bar, and the mail composer with its
 * result handling. Most tests rely on the fixture's recording mail handler and URL opener. One
 * test clears the mail handler and puts scripts on PATH, so the desktop route is taken. The
 * composer() and alert() helpers cast whatever the screen presents, so null means nothing or
 * something else is presented.
 */
#include "app/AppSettings.h"
#include "core/AppVersion.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/services/ActivityViewController.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/PopoverPresentationController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/StoryboardSegue.h"
#include "settings/SettingsViewController.h"
#include "tests/settings/SettingsFixture.h"

#include <cstring>
#include <optional>

namespace settingstest {
namespace {

using services::MailComposeResult;
using services::MailComposeViewController;

class SettingsScreenTest : public SettingsTest {
protected:
    // Each test starts from a fresh settings scene that is not yet shown; tests that switch
    // profile make their own scene after useProfile.
    SettingsScreenTest() { settings = makeScene<SettingsViewController>("settings"); }
    // Clears the uname replacement set by ComposerIsPrefilledExactly so that it does not outlive
    // the test.
    ~SettingsScreenTest() override { foundation::DeviceInfo::setUnameFunction({}); }

    std::shared_ptr<MailComposeViewController> composer() const
    {
        return std::dynamic_pointer_cast<MailComposeViewController>(settings->presentedViewController());
    }
    std::shared_ptr<ui::AlertController> alert() const
    {
        return std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
    }

    std::shared_ptr<SettingsViewController> settings;
};

// The alert body quotes the support address from the settings constants.
const std::string noMailMessage =
    "Seems like you have no emails set up. You can either set up an email or contact us at " +
    std::string(settings::supportEmailAddress);

TEST_F(SettingsScreenTest, LoadingLaysOutAndOpensTheContactMailOnlyWhenAsked)
{
    // contactOnly is read and cleared as the screen loads. The mail opens only when the flag was
    // set, and with no mail available the no-mail alert appears instead.
    const struct {
        const char* name;
        bool contactOnly;
        bool mailAvailable;
        bool composerShown;
        bool alertShown;
    } cases[] = {
        {"not asked", false, true, false, false},
        {"not asked, no mail", false, false, false, false},
        {"asked", true, true, true, false},
        {"asked, no mail", true, false, false, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        settings = makeScene<SettingsViewController>("settings");
        ASSERT_TRUE(settings);
        EXPECT_FALSE(settings->contactOnly) << "false at creation";
        mail->setAvailable(row.mailAvailable);
        settings->contactOnly = row.contactOnly;
        // Showing the screen loads its view, so the flag has to be set before this call.
        showPushed(settings);

        EXPECT_FALSE(settings->contactOnly) << "cleared once read";
        EXPECT_FALSE(settings->instructionsButton->translatesAutoresizingMaskIntoConstraints()) << "laid out";
        EXPECT_EQ(composer() != nullptr, row.composerShown);
        EXPECT_EQ(alert() != nullptr, row.alertShown);
        // Runs a second of virtual time before checking what the rendered window shows.
        main.runFor(1.0);
        EXPECT_EQ(onScreen().shows("New Message"), row.composerShown);
        EXPECT_EQ(onScreen().shows(noMailMessage), row.alertShown);
        // Detaching the root ends this row's presentation before the next scene is made.
        window->setRootViewController(nullptr);
    }
}

TEST_F(SettingsScreenTest, ContactUsOpensTheMailWhateverTheFlagAndLeavesIt)
{
    showPushed(settings);
    // Unlike loading, the button opens the composer and leaves contactOnly as it was.
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        settings->contactOnly = flag;
        settings->contactUsTapped(nullptr);
        main.runUntilIdle();
        ASSERT_TRUE(composer());
        EXPECT_EQ(settings->contactOnly, flag);
        // Deleting the draft dismisses the composer, so the next round presents a fresh one.
        composer()->deleteDraft();
        main.runUntilIdle();
        EXPECT_FALSE(settings->presentedViewController());
    }
}

TEST_F(SettingsScreenTest, LayoutStacksTheFiveButtonsAroundTheCentredInstructionsButton)
{
    showAlone(settings);
    const auto bounds = window->bounds();
    const auto instructions = settings->instructionsButton->frame();
    // The instructions button keeps 5-point side margins, and its centre lies within half a point
    // of the window's vertical centre.
    EXPECT_DOUBLE_EQ(instructions.origin.x, 5);
    EXPECT_DOUBLE_EQ(instructions.size.width, bounds.size.width - 10);
    EXPECT_NEAR(instructions.origin.y + instructions.size.height / 2, bounds.size.height / 2, 0.5);

    // The buttons are listed top to bottom. Each pair of neighbours must be 7 points apart and
    // share the instructions button's x and width; for example, an upper button at y 300 with
    // height 40 puts the lower one at y 347.
    const std::shared_ptr<kits::AnimatableButton> column[] = {
        settings->termsOfUseButton.get(), settings->contactUsButton.get(), settings->instructionsButton.get(),
        settings->tellAFriendButton.get(), settings->liveWallpaeprsButton.get()};
    for (std::size_t i = 0; i + 1 < std::size(column); ++i) {
        SCOPED_TRACE(i);
        const auto upper = column[i]->frame();
        const auto lower = column[i + 1]->frame();
        EXPECT_GT(upper.size.height, 0) << "the content gives the height";
        EXPECT_DOUBLE_EQ(lower.origin.y - (upper.origin.y + upper.size.height), 7);
        EXPECT_DOUBLE_EQ(upper.origin.x, instructions.origin.x);
        EXPECT_DOUBLE_EQ(upper.size.width, instructions.size.width);
    }
    const auto close = settings->closeButton->frame();
    // The close button's frame does not depend on the window size.
    EXPECT_EQ(close, (graphics::Rect{{15, 60}, {46, 30}}));
}

// Only the exact, case-sensitive identifier toSettings leading to a SettingsViewController sets
// contactOnly, and prepare must never load the destination's view.
TEST_F(SettingsScreenTest, HandOffOnToSettingsOnlyFromBothHooks)
{
    const struct {
        const char* name;
        std::optional<std::string> identifier;
        bool settingsDestination;
        bool handedOff;
    } cases[] = {
        {"toSettings", std::string("toSettings"), true, true},
        {"another identifier", std::string("toGenerator"), true, false},
        {"letter case differs", std::string("tosettings"), true, false},
        {"no identifier", std::nullopt, true, false},
        {"toSettings to another screen", std::string("toSettings"), false, false},
    };
    // Each row runs from both source scenes, since both must behave alike.
    for (const char* sourceScene : {"gallery", "textGenerator"}) {
        SCOPED_TRACE(sourceScene);
        auto source = makeScene<ui::ViewController>(sourceScene);
        ASSERT_TRUE(source);
        for (const auto& row : cases) {
            SCOPED_TRACE(row.name);
            auto destinationSettings = makeScene<SettingsViewController>("settings");
            // destinationSettings is kept even when another controller becomes the destination, so
            // the row can check that its flag stayed false.
            std::shared_ptr<ui::ViewController> destination = destinationSettings;
            if (!row.settingsDestination) {
                destination = std::make_shared<ui::ViewController>();
            }
            ui::StoryboardSegue segue(row.identifier, source, destination, ui::SegueKind::show, true);
            source->prepare(segue, nullptr);
            EXPECT_EQ(destinationSettings->contactOnly, row.handedOff);
            EXPECT_FALSE(destination->isViewLoaded());
        }
    }
}

TEST_F(SettingsScreenTest, TheDescriptionsToSettingsLeadsHereAndTheMailOpensAtOnce)
{
    for (const char* sourceScene : {"gallery", "textGenerator"}) {
        SCOPED_TRACE(sourceScene);
        auto source = makeScene<ui::ViewController>(sourceScene);
        ASSERT_TRUE(source);
        // Leaving the source unloaded spares the gallery the network; the push loads only the settings.
        auto navigation = ui::NavigationController::create(source);
        // performSegue goes through prepare and then pushes; finishing the transitions makes the
        // settings screen the top controller.
        ASSERT_TRUE(source->performSegue("toSettings", nullptr));
        navigation->finishTransitions();
        auto shown = std::dynamic_pointer_cast<SettingsViewController>(navigation->topViewController());
        ASSERT_TRUE(shown);
        // Loading reads and clears the flag and presents the composer at once.
        shown->loadViewIfNeeded();
        main.runUntilIdle();
        EXPECT_FALSE(shown->contactOnly);
        EXPECT_TRUE(std::dynamic_pointer_cast<MailComposeViewController>(shown->presentedViewController()));
    }
}

TEST_F(SettingsScreenTest, PagesOpenAndTextsThatAreNoURLDoNothing)
{
    showAlone(settings);
    settings->termsOfUseTapped(nullptr);
    settings->instructionsTapped(nullptr);
    settings->liveWallpapersTapped(nullptr);
    main.runUntilIdle();
    EXPECT_EQ(opener->openedURLs(),
              (std::vector<std::string>{std::string(settings::termsOfUseURL),
                                        std::string(settings::instructionsURL),
                                        std::string(settings::liveWallpapersStoreURL)}));

    // Empty text, plain words, a scheme with no host and a URL containing a space must add no
    // opener call, write no console line, present no alert and show no banner.
    for (const char* text : {"", "not a link", "http://", "https://exa mple.com/"}) {
        SCOPED_TRACE(text);
        const auto before = opener->calls().size();
        settings->openURL(text);
        main.runUntilIdle();
        EXPECT_EQ(opener->calls().size(), before);
    }
    EXPECT_TRUE(console.lines().empty());
    EXPECT_FALSE(settings->presentedViewController()) << "no alert";
    EXPECT_TRUE(banners().empty());
}

// The buttons to the feedback form and the terms keep to the top right corner on every screen size:
// their white titles are drawn centred 75 points in from the right edge, and nowhere else in their rows.
TEST_F(SettingsScreenTest, FeedbackAndTermsAreDrawnInTheTopRightCornerOnEveryProfile)
{
    for (const ui::ScreenProfile& profile : {ui::ScreenProfile::phone(), ui::ScreenProfile::tablet()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        settings = makeScene<SettingsViewController>("settings");
        showPushed(settings);
        const auto frame = onScreen().render();
        ASSERT_TRUE(frame);
        const int width = frame->width();
        ASSERT_EQ(width, int(profile.size.width));
        // Each title's band is 30 pixels tall and starts at y 60 or y 95.
        for (const auto& [title, top] : {std::pair{"Feedback", 60}, std::pair{"Terms", 95}}) {
            EXPECT_TRUE(onScreen().shows(title));
            // Right of the close button, which shares the first row.
            int left = width;
            int right = -1;
            for (int y = top; y < top + 30; ++y) {
                // Columns from 70 onward skip the close button, which spans x 15 to 61 in the
                // first row.
                for (int x = 70; x < width; ++x) {
                    const std::uint32_t pixel = frame->pixel(x, y);
                    // A pixel counts as light when each of the bytes in bits 16–23, 8–15 and 0–7
                    // is above 128. The outermost light columns give the title's left and right
                    // edges.
                    if (((pixel >> 16) & 0xff) > 128 && ((pixel >> 8) & 0xff) > 128 && (pixel & 0xff) > 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            ASSERT_LE(left, right) << title << " is not drawn";
            EXPECT_GE(left, width - 135) << title;
            EXPECT_LE(right, width - 15) << title;
            // The centre of the inclusive span is (left + right + 1) / 2. On a 375-pixel frame, a
            // title from 280 to 319 centres at 300, which is width - 75.
            EXPECT_NEAR((left + right + 1) / 2.0, width - 75, 2) << title;
        }
        window->setRootViewController(nullptr);
    }
}

TEST_F(SettingsScreenTest, ShareSheetCarriesTheShareTextAndPointsAtTellAFriendOnATablet)
{
    // A popover exists only on the tablet. It points at the tell-a-friend button when that outlet
    // is connected, and it has no source view once the outlet is nulled.
    const struct {
        const char* name;
        ui::ScreenProfile profile;
        bool outletConnected;
        bool popover;
        bool sourceIsTellAFriend;
    } cases[] = {
        {"phone", ui::ScreenProfile::phone(), true, false, false},
        {"tablet", ui::ScreenProfile::tablet(), true, true, true},
        {"tablet, outlet empty", ui::ScreenProfile::tablet(), false, true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        useProfile(row.profile);
        settings = makeScene<SettingsViewController>("settings");
        showAlone(settings);
        // The button is kept before the outlet may be cleared, so it can be compared with the
        // popover's source.
        auto button = settings->tellAFriendButton.get();
        if (!row.outletConnected) {
            settings->tellAFriendButton = nullptr;
        }
        settings->tellAFriendTapped(nullptr);
        main.runUntilIdle();

        auto sheet =
            std::dynamic_pointer_cast<services::ActivityViewController>(settings->presentedViewController());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->activityItems(), (std::vector<std::string>{std::string(settings::shareText)}));
        auto popover = sheet->popoverPresentationController();
        ASSERT_EQ(popover != nullptr, row.popover);
        if (popover) {
            EXPECT_EQ(popover->sourceView(), row.sourceIsTellAFriend ? button : nullptr);
        }
        window->setRootViewController(nullptr);
    }
}

TEST_F(SettingsScreenTest, NavigationBarHiddenWhileOnScreenAndUntouchedOutsideAContainer)
{
    // The bar is hidden while the settings screen is on top and shown again once it is popped.
    auto navigation = showPushed(settings);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    navigation->popViewController(false);
    main.runUntilIdle();
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    // Presented on its own: the hooks run with no container and no bar to touch.
    auto alone = makeScene<SettingsViewController>("settings");
    auto host = std::make_shared<ui::ViewController>();
    showAlone(host);
    host->present(alone, false);
    main.runUntilIdle();
    EXPECT_EQ(alone->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_FALSE(alone->navigationController());
    host->dismiss(false);
    main.runUntilIdle();
    EXPECT_EQ(alone->appearanceState(), ui::AppearanceState::disappeared);
}

TEST_F(SettingsScreenTest, ComposerIsPrefilledExactly)
{
    // The uname replacement zeroes the record and fills only the machine field, which sets the
    // last line of the body.
    foundation::DeviceInfo::setUnameFunction([](struct utsname* record) {
        std::memset(record, 0, sizeof(*record));
        std::strcpy(record->machine, "iPad8,1");
        return 0;
    });
    ASSERT_FALSE(appVersion().empty());
    showAlone(settings);
    settings->openContactMail();
    main.runUntilIdle();
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->mailComposeDelegate(), settings);
    EXPECT_TRUE(onScreen().shows("Description")) << "the subject is on screen";

    const auto message = composer()->message();
    EXPECT_EQ(message.toRecipients, (std::vector<std::string>{std::string(settings::supportEmailAddress)}));
    EXPECT_EQ(message.subject, "Description");
    EXPECT_FALSE(message.isHTML);
    // The body opens with three blank lines, then the app name, version, system version and
    // machine, each ending in a newline. contactMailBody builds the same text from its three
    // arguments.
    EXPECT_EQ(message.body, "\n\n\nDrym - Wallpapers\nVersion: " + appVersion() + "\n" +
                                foundation::DeviceInfo::systemVersion() + "\niPad8,1\n");
    EXPECT_EQ(SettingsViewController::contactMailBody("1.2", "12", "x86_64"),
              "\n\n\nDrym - Wallpapers\nVersion: 1.2\n12\nx86_64\n");
}

// With mail unavailable, Contact Us presents one alert with a single default OK action. Tapping it
// only dismisses the alert, opening no URL and writing nothing.
TEST_F(SettingsScreenTest, NoMailAlertGivesTheAddressAndOkOnlyClosesIt)
{
    mail->setAvailable(false);
    showAlone(settings);
    settings->contactUsTapped(nullptr);
    main.runUntilIdle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->titleText(), std::optional<std::string>("No Mail Set Up"));
    EXPECT_EQ(alert()->message(), noMailMessage);
    EXPECT_EQ(alert()->preferredStyle(), ui::AlertControllerStyle::alert);
    ASSERT_EQ(alert()->actionTitles(), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(alert()->actions().front()->style(), ui::AlertActionStyle::defaultStyle);
    for (const auto& text : {std::string("No Mail Set Up"), noMailMessage, std::string("OK")}) {
        EXPECT_TRUE(onScreen().shows(text)) << text;
    }

    ASSERT_TRUE(onScreen().tap("OK"));
    main.runUntilIdle();
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_FALSE(onScreen().shows("No Mail Set Up"));
    EXPECT_TRUE(console.lines().empty());
    EXPECT_TRUE(opener->calls().empty());
}

// The desktop's own mail hand-off, as the application picks it: xdg-email and xdg-mime from PATH, or the
// outbox folder when one is set. Stand-ins play the desktop's programs.
TEST_F(SettingsScreenTest, ContactUsFollowsTheDesktopsMailSetUp)
{
    struct Case {
        std::string what;
        std::string mailtoHandler; // what xdg-mime answers
        int emailExitStatus;       // how xdg-email ends
        bool outbox;
        bool composer;
        std::vector<std::string> linesAfterSend;
    };
    // A handler name from xdg-mime counts as a mail program. An outbox directory makes the
    // composer available even without one, and sending then writes to the outbox instead of
    // running xdg-email. An exit status of 3 from xdg-email is logged as Failed.
    const std::vector<Case> cases{
        {"no mail program", "", 0, false, false, {}},
        {"a mail program", "org.example.Mail.desktop", 0, false, true, {}},
        {"a mail program that refuses the message", "org.example.Mail.desktop", 3, false, true, {"Failed"}},
        {"an outbox and no mail program", "", 0, true, true, {}},
    };
    showAlone(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TemporaryDirectory dir;
        // Both scripts go into a fresh directory placed first on PATH; xdg-email touches the file
        // `handed` so the test can tell that it ran.
        testsupport::writeScript(dir / "xdg-mime", "echo '" + c.mailtoHandler + "'");
        testsupport::writeScript(dir / "xdg-email", "touch '" + (dir / "handed").string() + "'\nexit " +
                                                        std::to_string(c.emailExitStatus));
        testsupport::EnvironmentOverride path("PATH", dir.path().string() + ":/usr/bin:/bin");
        testsupport::EnvironmentOverride outbox(
            "WALLPAPERS_OUTBOX_DIR", c.outbox ? std::optional((dir / "outbox").string()) : std::nullopt);
        // The current handler is cleared on each row while this row's environment overrides are in
        // place.
        services::MailHandler::setCurrent(nullptr);
        console.clear();

        ASSERT_TRUE(onScreen().tap("Contact Us"));
        main.runUntilIdle();
        EXPECT_EQ(onScreen().shows("No Mail Set Up"), !c.composer);
        EXPECT_EQ(onScreen().shows(noMailMessage), !c.composer);
        EXPECT_EQ(onScreen().shows("New Message"), c.composer);
        if (!c.composer) {
            ASSERT_TRUE(onScreen().tap("OK"));
            main.runUntilIdle();
            EXPECT_FALSE(settings->presentedViewController());
            continue;
        }
        auto shown = composer();
        ASSERT_TRUE(onScreen().tap("Send"));
        // The main queue is run until the composer reports it has finished, for at most 10
        // seconds.
        EXPECT_TRUE(main.queue().runUntil([&] { return shown->hasFinished(); }, 10.0));
        main.runUntilIdle();
        EXPECT_EQ(console.lines(), c.linesAfterSend);
        EXPECT_EQ(std::filesystem::exists(dir / "handed"), !c.outbox);
        EXPECT_EQ(std::filesystem::exists(dir / "outbox"), c.outbox);
        EXPECT_FALSE(settings->presentedViewController());
    }
    // Restores the fixture's recording handler, which the loop replaced with null.
    services::MailHandler::setCurrent(mail);
}

TEST_F(SettingsScreenTest, EachResultWritesItsLineAndTheComposerGoes)
{
    // Cancelled, saved and failed each write one console line, while sent and a value outside the
    // enumerators write none. Every result dismisses the composer, and the error argument never
    // appears in the output.
    const struct {
        const char* name;
        MailComposeResult result;
        std::vector<std::string> lines;
    } cases[] = {
        {"cancelled", MailComposeResult::cancelled, {"Cancelled"}},
        {"saved", MailComposeResult::saved, {"Saved"}},
        {"sent", MailComposeResult::sent, {}},
        {"failed", MailComposeResult::failed, {"Failed"}},
        {"unknown value", static_cast<MailComposeResult>(7), {}},
    };
    showAlone(settings);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        console.clear();
        settings->openContactMail();
        main.runUntilIdle();
        auto shown = composer();
        ASSERT_TRUE(shown);
        // The delegate method is called directly, not through the composer's buttons.
        settings->mailComposeController(*shown, row.result, foundation::Error{"ignored"});
        main.runUntilIdle();
        EXPECT_EQ(console.lines(), row.lines);
        EXPECT_FALSE(settings->presentedViewController());
    }
}

TEST_F(SettingsScreenTest, TheComposersOwnButtonsReachTheScreen)
{
    showAlone(settings);
    settings->openContactMail();
    main.runUntilIdle();
    auto first = composer();
    ASSERT_TRUE(first);
    // send() goes through the recording mail handler; a success writes nothing and dismisses the
    // composer.
    ASSERT_TRUE(first->send());
    EXPECT_TRUE(main.queue().runUntil([&] { return first->hasFinished(); }, 5.0));
    main.runUntilIdle();
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_EQ(mail->sent().size(), 1u);
    EXPECT_TRUE(console.lines().empty()) << "sent writes nothing";

    // Later sends through the recording handler fail with this error, and the same path then logs
    // Failed.
    mail->failWith(foundation::Error{"no route to the mail server"});
    settings->openContactMail();
    main.runUntilIdle();
    auto second = composer();
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->send());
    EXPECT_TRUE(main.queue().runUntil([&] { return second->hasFinished(); }, 5.0));
    main.runUntilIdle();
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Failed"}));
}

} // namespace
} // namespace settingstest
