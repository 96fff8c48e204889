/*
 * Tests AlertHelper's three prompts: the rating question, the feedback popup that hosts
 * FeedbackViewController, and the notification pre-prompt. The fixture runs an application with a
 * window and a plain root screen on a virtual main queue, and swaps in a store-review service, a
 * notification centre with a scripted permission answer and a recording registrar. It also uses an
 * in-memory backend, the default banner queue and a console capture. Tests tap buttons where the
 * window draws them and then check what is shown, stored in the defaults, saved to the backend,
 * shown as a banner and printed. The kit's dialog looks are process-wide, so they are saved and
 * restored around each test.
 */
#include "core/AlertHelper.h"
#include "core/FeedbackHelper.h"
#include "core/FeedbackViewController.h"
#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/BannerQueue.h"
#include "platform/kits/CancelButton.h"
#include "platform/kits/DefaultButton.h"
#include "platform/kits/PopupDialog.h"
#include "platform/kits/PopupDialogContainerView.h"
#include "platform/kits/PopupDialogDefaultView.h"
#include "platform/kits/PopupDialogOverlayView.h"
#include "platform/kits/PopupDialogView.h"
#include "platform/services/NotificationCenter.h"
#include "platform/services/ScriptedAuthorizationPrompt.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/screens/ScreenProbe.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using graphics::Color;
using graphics::Font;
using kits::BannerStyle;
using kits::PopupDialog;
using Banner = std::tuple<std::string, std::string, BannerStyle>;
using Lines = std::vector<std::string>;

// The kit's appearances are process-wide: each test starts from the kit's defaults and leaves them so.
class SavedAppearances {
public:
    // Captures all five looks when constructed; restore writes them back and can also be called in
    // the middle of a test.
    SavedAppearances()
        : content_(kits::PopupDialogDefaultView::appearance()),
          container_(kits::PopupDialogContainerView::appearance()),
          overlay_(kits::PopupDialogOverlayView::appearance()), accept_(kits::DefaultButton::appearance()),
          cancel_(kits::CancelButton::appearance())
    {
    }
    ~SavedAppearances() { restore(); }
    void restore() const
    {
        kits::PopupDialogDefaultView::appearance() = content_;
        kits::PopupDialogContainerView::appearance() = container_;
        kits::PopupDialogOverlayView::appearance() = overlay_;
        kits::DefaultButton::appearance() = accept_;
        kits::CancelButton::appearance() = cancel_;
    }

private:
    kits::PopupDialogDefaultView::Appearance content_;
    kits::PopupDialogContainerView::Appearance container_;
    kits::PopupDialogOverlayView::Appearance overlay_;
    kits::PopupDialogButton::Appearance accept_;
    kits::PopupDialogButton::Appearance cancel_;
};

// Hands out a fixed token and remembers the threads it was asked on.
class RecordingRegistrar : public ui::RemoteNotificationRegistrar {
public:
    // The thread is recorded under the lock, because the list is read from the test's thread. The
    // completion then runs at once, on the thread that asked, with a fixed three-byte token.
    void registerDevice(Completion completion) override
    {
        {
            std::lock_guard lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
        }
        completion(ui::DeviceToken{0x0a, 0xbc, 0x01});
    }
    // Returns a copy taken under the lock, so the caller never reads the list while it is being
    // appended to.
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::thread::id> threads_;
};

// The application delegate records every token it is handed. It also holds the window so that the
// application can find it.
class Delegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) override { window_ = std::move(window); }
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                          const ui::DeviceToken& token) override
    {
        tokens.push_back(token);
    }
    std::vector<ui::DeviceToken> tokens;

private:
    std::shared_ptr<ui::Window> window_;
};

/*
 * An application with a window showing a plain root screen, on a virtual main queue, with every
 * service the prompts reach recorded or scripted: user defaults, store review, notification centre,
 * push registrar, an in-memory backend, the banner queue and the console.
 */
class AlertHelperTest : public ::testing::Test {
protected:
    // The class registry is shared by the whole process, so FeedbackViewController is registered
    // only when no earlier test has done so.
    AlertHelperTest()
    {
        auto& registry = ui::ClassRegistry::shared();
        if (!registry.find("FeedbackViewController")) {
            FeedbackViewController::registerClass(registry);
        }
        previousApplication = ui::Application::setShared(application);
        application->setDelegate(delegate);
        window->setRootViewController(root);
        delegate->setWindow(window);
        previousReview = services::StoreReview::setCurrent(review);
        previousCenter = services::NotificationCenter::setCurrent(center);
        previousRegistrar = ui::RemoteNotificationRegistrar::setCurrent(registrar);
        // The queue is the default one and outlives the test, so it is emptied here and its
        // history reset; shownBanners then holds only this test's banners.
        banners().removeAll();
        banners().clearHistory();
    }
    ~AlertHelperTest() override
    {
        // A prompt's actions hold the screen that shows it until the prompt is gone.
        root->dismiss(false);
        // Animations that are still pending are cancelled before the services they might reach are
        // restored.
        ui::Animator::cancelAll();
        banners().removeAll();
        banners().clearHistory();
        ui::RemoteNotificationRegistrar::setCurrent(previousRegistrar);
        services::NotificationCenter::setCurrent(previousCenter);
        services::StoreReview::setCurrent(previousReview);
        ui::Application::setShared(previousApplication);
    }

    static kits::BannerQueue& banners() { return kits::BannerQueue::defaultQueue(); }
    // Turns each history record into a title, subtitle and style tuple, so whole banner lists
    // compare with a single EXPECT_EQ.
    std::vector<Banner> shownBanners() const
    {
        std::vector<Banner> shown;
        for (const auto& record : banners().history()) {
            shown.emplace_back(record.title, record.subtitle, record.style);
        }
        return shown;
    }

    // Lets every transition run to its end.
    void settle() { main.runFor(1.0); }

    // Null when nothing is presented or the presented controller is not a popup dialog; alert()
    // works the same way for alerts.
    std::shared_ptr<PopupDialog> dialog() const
    {
        return std::dynamic_pointer_cast<PopupDialog>(root->presentedViewController());
    }
    std::shared_ptr<ui::AlertController> alert() const
    {
        return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
    }
    // A button with no title in the normal state counts as "".
    static std::vector<std::string> buttonTitles(const PopupDialog& shown)
    {
        std::vector<std::string> titles;
        for (const auto& button : shown.buttons()) {
            titles.push_back(button->titleForState(ui::ControlState::normal).value_or(""));
        }
        return titles;
    }
    // What the window shows now.
    screentest::ScreenProbe onScreen() const { return screentest::ScreenProbe(window); }
    // Taps the dialog's button with this title where it is drawn.
    void tap(const PopupDialog& shown, const std::string& title)
    {
        // The title is looked up among the dialog's own buttons first, so a wrong title fails with
        // "no button" and not as a missed tap.
        for (const auto& button : shown.buttons()) {
            if (button->titleForState(ui::ControlState::normal) == title) {
                ASSERT_TRUE(onScreen().tap(title)) << "the button " << title << " is not on screen";
                settle();
                return;
            }
        }
        FAIL() << "no button " << title;
    }
    std::shared_ptr<FeedbackViewController> entryScreen() const
    {
        auto shown = dialog();
        // The controller the presented dialog hosts, or null when no dialog is shown or the dialog
        // hosts something else.
        return shown ? std::dynamic_pointer_cast<FeedbackViewController>(shown->viewController()) : nullptr;
    }

    // Pumps the main queue until `done` holds. Each look is followed by a round trip through the
    // notification centre's thread, whose answer wakes the main queue, so its background answers are
    // seen without sleeping.
    bool waitForCenter(const std::function<bool()>& done)
    {
        auto& queue = main.queue();
        return queue.runUntil(
            [&] {
                if (done()) {
                    return true;
                }
                // The empty block is queued only to wake runUntil, so the next look at done
                // happens once the centre has answered.
                center->getNotificationSettings(
                    [&queue](const services::NotificationSettings&) { queue.async([] {}); });
                return false;
            },
            30.0);
    }
    // Everything the centre was asked so far has answered, and what that queued has run.
    void drainCenter()
    {
        bool answered = false;
        auto& queue = main.queue();
        // The answer queues a block that sets the flag; after it runs, runUntilIdle also runs
        // whatever the centre's earlier answers queued.
        center->getNotificationSettings([&queue, &answered](const services::NotificationSettings&) {
            queue.async([&answered] { answered = true; });
        });
        ASSERT_TRUE(queue.runUntil([&] { return answered; }, 30.0));
        main.runUntilIdle();
    }

    // appearances is declared first, so it is destroyed last: the looks come back only after every
    // other member is torn down. folder comes before the store, the review service and the centre,
    // whose files live inside it.
    SavedAppearances appearances;
    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory folder;
    backend::ScopedTestClient client;
    std::shared_ptr<foundation::UserDefaults> defaults =
        std::make_shared<foundation::UserDefaults>(folder / "defaults.json");
    std::shared_ptr<AlertHelper> helper = std::make_shared<AlertHelper>(
        defaults, std::make_shared<FeedbackHelper>(NotificationHelper()), NotificationHelper());

    std::shared_ptr<ui::Application> application = std::make_shared<ui::Application>();
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<services::StoreReview> review =
        std::make_shared<services::StoreReview>(folder / services::StoreReview::fileName);
    std::shared_ptr<services::ScriptedAuthorizationPrompt> permission =
        std::make_shared<services::ScriptedAuthorizationPrompt>(true);
    std::shared_ptr<services::NotificationCenter> center = std::make_shared<services::NotificationCenter>(
        folder / services::NotificationCenter::fileName, permission);
    std::shared_ptr<RecordingRegistrar> registrar = std::make_shared<RecordingRegistrar>();
    foundation::Console::Capture console;

    std::shared_ptr<ui::Application> previousApplication;
    std::shared_ptr<services::StoreReview> previousReview;
    std::shared_ptr<services::NotificationCenter> previousCenter;
    std::shared_ptr<ui::RemoteNotificationRegistrar> previousRegistrar;
};

// The two banners Send can raise: a warning when the text is refused and a success banner when it
// is saved.
const Banner emptyFieldBanner{"Empty Field", "Field Can't Be Empty", BannerStyle::warning};
const Banner sentBanner{"Sent", "Thank you for your feedback.", BannerStyle::success};
// The key under which the pre-prompt counts how often it has shown.
constexpr const char* countKey = "notificationRequestShownCount";

// Rating prompt

TEST_F(AlertHelperTest, RatingPromptShowsOnlyWhileStopPromptIsAbsent)
{
    // Any stored value under "stopPrompt" silences the question, even false or the integer 0; only
    // an absent key lets it show. The rows share one store, so each row sets its own state first.
    const struct {
        const char* name;
        std::function<void(foundation::UserDefaults&)> store;
        bool shows;
    } cases[] = {
        {"absent", [](foundation::UserDefaults& d) { d.removeObjectForKey("stopPrompt"); }, true},
        {"true", [](foundation::UserDefaults& d) { d.setBool(true, "stopPrompt"); }, false},
        {"false still silences", [](foundation::UserDefaults& d) { d.setBool(false, "stopPrompt"); }, false},
        {"any value", [](foundation::UserDefaults& d) { d.setInteger(0, "stopPrompt"); }, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.store(*defaults);
        helper->showRatingPrompt(root);
        settle();
        auto shown = alert();
        ASSERT_EQ(shown != nullptr, row.shows);
        if (shown) {
            EXPECT_EQ(shown->titleText(), std::optional<std::string>("Enjoying the app?"));
            EXPECT_EQ(shown->message(), std::optional<std::string>(""))
                << "an empty message, not an absent one";
            EXPECT_EQ(shown->preferredStyle(), ui::AlertControllerStyle::alert);
            EXPECT_EQ(shown->actionTitles(), (std::vector<std::string>{"No", "Yes"}));
            for (const auto& action : shown->actions()) {
                EXPECT_EQ(action->style(), ui::AlertActionStyle::defaultStyle);
            }
            // Only the title and the two answers are drawn; the empty message adds no text.
            EXPECT_EQ(onScreen().texts(), (std::vector<std::string>{"Enjoying the app?", "No", "Yes"}));
            // The alert is dismissed so that the next row can present its own.
            root->dismiss(false);
        } else {
            EXPECT_TRUE(onScreen().texts().empty());
        }
    }
    // Showing the question alone never asks for a review.
    EXPECT_EQ(review->requestCount(), 0);
}

TEST_F(AlertHelperTest, NoOpensTheFeedbackPopupOnTheSameScreenAndTheQuestionComesBack)
{
    // Answering No swaps the question for the feedback popup on the same root screen. The stop
    // flag is left unset, so the question comes back next time.
    helper->showRatingPrompt(root);
    settle();
    ASSERT_TRUE(alert());
    ASSERT_TRUE(onScreen().tap("No"));
    settle();

    ASSERT_NE(entryScreen(), nullptr) << "the feedback popup is on the root screen";
    for (const char* text : {"Tap To Enter Feedback Message...", "Dismiss", "Send"}) {
        EXPECT_TRUE(onScreen().shows(text)) << text;
    }
    EXPECT_FALSE(onScreen().shows("Enjoying the app?"));
    EXPECT_FALSE(defaults->objectForKey("stopPrompt"));
    EXPECT_EQ(review->requestCount(), 0);

    // Closing the popup frees the root, so the next rating prompt can present.
    tap(*dialog(), "Dismiss");
    helper->showRatingPrompt(root);
    settle();
    EXPECT_TRUE(alert()) << "answering No asks again next time";
}

TEST_F(AlertHelperTest, YesAsksForAReviewThenSilencesThePromptForGood)
{
    // Yes asks for a review once and stores true under "stopPrompt", after which the question
    // never shows again.
    helper->showRatingPrompt(root);
    settle();
    ASSERT_TRUE(onScreen().tap("Yes"));
    settle();

    EXPECT_EQ(review->requestCount(), 1);
    EXPECT_EQ(defaults->objectForKey("stopPrompt"), nlohmann::json(true));
    // When the review service presents a sheet, "Not Now" clears it, so the check that nothing is
    // presented holds either way.
    if (auto sheet = review->sheet()) {
        ASSERT_TRUE(sheet->tapAction(services::StoreReview::notNowTitle).ok());
        settle();
    }
    ASSERT_EQ(root->presentedViewController(), nullptr);

    helper->showRatingPrompt(root);
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(review->requestCount(), 1);
}

// Feedback popup

TEST_F(AlertHelperTest, FeedbackPopupHostsTheEntryScreenWithDismissThenSend)
{
    // The hosted entry screen is loaded from its nib and starts with its prompt text.
    helper->showFeedbackPopup(root);
    settle();
    auto shown = dialog();
    ASSERT_NE(shown, nullptr);
    auto entry = entryScreen();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->nibName(), "FeedbackViewController");
    EXPECT_EQ(entry->feedbackTextField->text(),
              std::optional<std::string>("Tap To Enter Feedback Message..."));

    // The buttons sit side by side, Dismiss as the cancel button and Send as the default one, 60
    // points high, each closing the dialog on tap.
    EXPECT_EQ(shown->buttonAlignment(), kits::LayoutAxis::horizontal);
    EXPECT_EQ(static_cast<int>(shown->transitionStyle()), 1);
    EXPECT_EQ(shown->preferredWidth(), 340);
    EXPECT_TRUE(shown->tapGestureDismissal());
    EXPECT_TRUE(shown->panGestureDismissal());
    EXPECT_FALSE(shown->hideStatusBar());
    EXPECT_EQ(buttonTitles(*shown), (std::vector<std::string>{"Dismiss", "Send"}));
    ASSERT_EQ(shown->buttons().size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<kits::CancelButton>(shown->buttons()[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kits::DefaultButton>(shown->buttons()[1]), nullptr);
    for (const auto& button : shown->buttons()) {
        EXPECT_EQ(button->buttonHeight(), 60);
        EXPECT_TRUE(button->dismissOnTap());
    }
}

TEST_F(AlertHelperTest, SendRefusesNoTextAnEmptyTextAndTheStartingTextAndSendsAnythingElse)
{
    // Every Send prints one "Message sent : " line: nil for no text, or the text in
    // Optional("...") quotes. No text, the empty text and the starting text are refused with the
    // empty-field warning. Anything else is saved unchanged, a lone blank and surrounding spaces
    // included.
    const struct {
        const char* name;
        std::optional<std::string> text;
        const char* line;
        bool sent;
    } cases[] = {
        {"no text", std::nullopt, "Message sent : nil", false},
        {"empty", "", "Message sent : Optional(\"\")", false},
        {"starting text", "Tap To Enter Feedback Message...",
         "Message sent : Optional(\"Tap To Enter Feedback Message...\")", false},
        {"a single blank", " ", "Message sent : Optional(\" \")", true},
        {"text, not trimmed", "  More colours please ", "Message sent : Optional(\"  More colours please \")",
         true},
    };
    // The backend client persists across rows, so the saved count is cumulative: each sent row
    // must add exactly one object and each refused row none. After the two sent rows it is 2.
    std::size_t stored = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        console.clear();
        banners().clearHistory();
        helper->showFeedbackPopup(root);
        settle();
        entryScreen()->feedbackTextField->setText(row.text);
        tap(*dialog(), "Send");
        // The save and the banner queued by the tap run before anything is checked.
        main.runUntilIdle();

        EXPECT_EQ(root->presentedViewController(), nullptr) << "the dialog closes either way";
        EXPECT_EQ(console.lines(), (Lines{row.line}));
        const auto saved = client.memory().objects("Feedback");
        if (row.sent) {
            ASSERT_EQ(saved.size(), ++stored);
            // The feedback field holds the text exactly as entered, and the email field is an
            // empty string.
            EXPECT_EQ(saved.back().values.at("feedback"), backend::Value(*row.text));
            EXPECT_EQ(saved.back().values.at("email"), backend::Value(""))
                << "an empty e-mail, not an absent one";
            EXPECT_EQ(shownBanners(), (std::vector{sentBanner}));
        } else {
            EXPECT_EQ(saved.size(), stored);
            EXPECT_EQ(shownBanners(), (std::vector{emptyFieldBanner}));
        }
    }
}

TEST_F(AlertHelperTest, MessageLineWritesTheTextAsADebugDescription)
{
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"say \"hi\"", R"(Message sent : Optional("say \"hi\""))"},
        {"C:\\path", R"(Message sent : Optional("C:\\path"))"},
        {"it's", R"(Message sent : Optional("it\'s"))"},
        {"one\ntwo\tthree\rfour", R"(Message sent : Optional("one\ntwo\tthree\rfour"))"},
        {std::string("nul\0end", 7), R"(Message sent : Optional("nul\0end"))"},
        {"\x01\x1b\x7f", R"(Message sent : Optional("\u{01}\u{1B}\u{7F}"))"},
        {"caf\xc3\xa9 \xf0\x9f\x8c\x88", "Message sent : Optional(\"caf\xc3\xa9 \xf0\x9f\x8c\x88\")"},
        // Malformed bytes read as the replacement character, one per longest well-formed start.
        {"bad \xff byte", "Message sent : Optional(\"bad \xef\xbf\xbd byte\")"},
        {"cut \xe2\x9c", "Message sent : Optional(\"cut \xef\xbf\xbd\")"},
        {"\xed\xa0\x80", "Message sent : Optional(\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\")"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.line);
        console.clear();
        helper->showFeedbackPopup(root);
        settle();
        entryScreen()->feedbackTextField->setText(row.text);
        tap(*dialog(), "Send");
        // Only the first console line is the message line; a sent text may add more lines after
        // it.
        ASSERT_FALSE(console.lines().empty());
        EXPECT_EQ(console.lines().front(), row.line);
    }
}

TEST_F(AlertHelperTest, DismissOrATapBesideTheDialogClosesItQuietly)
{
    // One pass taps Dismiss, the other taps the window at (5, 5) near its corner, beside the
    // dialog, which relies on tapGestureDismissal. Neither path may print, save or show a banner,
    // even though the field holds text.
    for (const bool besides : {false, true}) {
        SCOPED_TRACE(besides ? "tap beside" : "Dismiss");
        helper->showFeedbackPopup(root);
        settle();
        entryScreen()->feedbackTextField->setText("never sent");
        if (besides) {
            window->sendTap({5, 5});
            settle();
        } else {
            tap(*dialog(), "Dismiss");
        }
        main.runUntilIdle();
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    EXPECT_TRUE(console.lines().empty());
    EXPECT_TRUE(client.memory().savedObjects().empty());
    EXPECT_TRUE(shownBanners().empty());
}

// Notification pre-prompt

TEST_F(AlertHelperTest, PrePromptShowsWhileTheCounterIsBelowFiveAndCountsEachShowing)
{
    // The pre-prompt shows while the stored count is below 5, an absent count counting as 0, and
    // each showing adds one. With 4 stored it shows and leaves 5, so the next call shows nothing.
    // With 5 or 6 stored nothing shows and the count is unchanged.
    const struct {
        std::optional<std::int64_t> stored;
        bool shows;
        std::int64_t after;
    } cases[] = {
        {std::nullopt, true, 1},
        {4, true, 5},
        {5, false, 5},
        {6, false, 6},
    };
    const Color kitBackground = kits::PopupDialogContainerView::appearance().backgroundColor;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.stored ? std::to_string(*row.stored) : "absent");
        // The looks are reset for each row, so the check that nothing was set when nothing showed
        // compares against the kit's own background.
        appearances.restore();
        if (row.stored) {
            defaults->setInteger(*row.stored, countKey);
        } else {
            defaults->removeObjectForKey(countKey);
        }
        helper->showNotificationPrompt(false, root);
        ASSERT_EQ(dialog() != nullptr, row.shows);
        EXPECT_EQ(defaults->integerForKey(countKey), row.after);
        if (!row.shows) {
            EXPECT_EQ(kits::PopupDialogContainerView::appearance().backgroundColor, kitBackground)
                << "no appearance is set when nothing shows";
            continue;
        }
        root->dismiss(false);
        helper->showNotificationPrompt(false, root);
        EXPECT_EQ(dialog() != nullptr, row.after < 5) << "the next call follows the new count";
        root->dismiss(false);
        // The second call may have counted again (absent: 1 becomes 2), so the count is reset to
        // this row's expected value before the next row.
        defaults->setInteger(row.after, countKey);
    }
    // Showing or skipping the pre-prompt prints nothing.
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(AlertHelperTest, AnimatedPrePromptCountsOnceItIsOnScreen)
{
    // An animated showing is counted only when the transition ends: nothing is stored while the
    // dialog is being presented, 1 is stored after transitionDuration, and further time adds
    // nothing.
    helper->showNotificationPrompt(true, root);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isBeingPresented());
    EXPECT_FALSE(defaults->objectForKey(countKey)) << "not yet on screen";
    main.runFor(PopupDialog::transitionDuration);
    EXPECT_EQ(defaults->integerForKey(countKey), 1);
    settle();
    EXPECT_EQ(defaults->integerForKey(countKey), 1) << "counted once";
}

TEST_F(AlertHelperTest, PrePromptDialogAndTheLookItSetsForEveryDialog)
{
    helper->showNotificationPrompt(false, root);
    auto shown = dialog();
    ASSERT_NE(shown, nullptr);
    // The pre-prompt uses the kit's default view with title, message and image, and hosts no
    // controller.
    EXPECT_EQ(shown->viewController(), nullptr);
    auto content = shown->defaultView();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->titleLabel()->text(), std::optional<std::string>("New Wallpaper Notifications"));
    EXPECT_EQ(content->messageLabel()->text(),
              std::optional<std::string>(
                  "Always keep your screen fresh by getting notified when new wallpapers are available."));
    EXPECT_NE(content->imageView()->image(), nullptr) << "pushAlertImage.png is shipped";
    // Unlike the feedback popup, its buttons stack vertically, 45 points high, in a wider dialog
    // of 580.
    EXPECT_EQ(shown->buttonAlignment(), kits::LayoutAxis::vertical);
    EXPECT_EQ(static_cast<int>(shown->transitionStyle()), 0);
    EXPECT_EQ(shown->preferredWidth(), 580);
    EXPECT_TRUE(shown->tapGestureDismissal());
    EXPECT_TRUE(shown->panGestureDismissal());
    EXPECT_FALSE(shown->hideStatusBar());
    EXPECT_EQ(buttonTitles(*shown), (std::vector<std::string>{"Not Now", "Notify Me"}));
    EXPECT_NE(std::dynamic_pointer_cast<kits::CancelButton>(shown->buttons().at(0)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kits::DefaultButton>(shown->buttons().at(1)), nullptr);
    for (const auto& button : shown->buttons()) {
        EXPECT_EQ(button->buttonHeight(), 45);
        EXPECT_TRUE(button->dismissOnTap());
    }
    EXPECT_EQ(onScreen().texts(),
              (std::vector<std::string>{
                  "New Wallpaper Notifications",
                  "Always keep your screen fresh by getting notified when new wallpapers are available.",
                  "Not Now", "Notify Me"}));

    // Showing the pre-prompt writes these process-wide looks, which every later dialog in the run
    // inherits.
    const auto& look = kits::PopupDialogDefaultView::appearance();
    EXPECT_EQ(look.titleFont, Font("Avenir-Medium", 16));
    EXPECT_EQ(look.titleColor, Color::white(1, 0.7));
    EXPECT_EQ(look.messageFont, Font("Avenir-Medium", 14));
    EXPECT_EQ(look.messageColor, Color::white(1, 0.9));
    const auto& container = kits::PopupDialogContainerView::appearance();
    EXPECT_EQ(container.backgroundColor, Color::rgb(0.17, 0.17, 0.38, 0.4));
    EXPECT_EQ(container.cornerRadius, 2);
    EXPECT_TRUE(container.shadowEnabled);
    EXPECT_EQ(container.shadowColor, Color::blackColor());
    const auto& overlay = kits::PopupDialogOverlayView::appearance();
    EXPECT_TRUE(overlay.blurEnabled);
    EXPECT_EQ(overlay.blurRadius, 30);
    EXPECT_TRUE(overlay.liveBlurEnabled);
    EXPECT_EQ(overlay.opacity, 0.7);
    EXPECT_EQ(overlay.color, Color::blackColor());
    const auto& accept = kits::DefaultButton::appearance();
    // The red and blue parts are 60/255 and 198/255, the same values the feedback-popup test
    // builds with division.
    EXPECT_EQ(accept.titleColor, Color::rgb(0.23529411764705882, 1.0, 0.7764705882352941, 1.0));
    EXPECT_EQ(accept.separatorColor, Color::white(1, 0.4));
    EXPECT_EQ(accept.titleFont, Font("Avenir-Heavy", 17));
    EXPECT_EQ(accept.layer.shadowColor, Color::whiteColor());
    EXPECT_EQ(accept.layer.shadowOffset, (graphics::Size{1, 1}));
    EXPECT_EQ(accept.layer.shadowRadius, 5);
    EXPECT_EQ(accept.layer.shadowOpacity, 1.0);
    const auto& cancel = kits::CancelButton::appearance();
    EXPECT_EQ(cancel.titleColor, Color::lightGrayColor().withAlpha(0.7));
    EXPECT_EQ(cancel.separatorColor, Color::white(1, 0.4));

    // The dialog on screen wears it.
    EXPECT_EQ(shown->overlayView()->look().blurRadius, 30);
    EXPECT_EQ(shown->buttons()[1]->titleColorForState(ui::ControlState::normal), accept.titleColor);
}

TEST_F(AlertHelperTest, FeedbackPopupKeepsTheKitLookUntilAPrePromptHasShown)
{
    const Color kitButtonTitle = kits::DefaultButton::appearance().titleColor;
    // Order matters: the false pass must run first, before any pre-prompt in this test has changed
    // the process-wide looks. In that pass the popup keeps the kit's white card, no live blur and
    // the kit's button colours; after a pre-prompt it takes the pre-prompt's look.
    for (const bool afterPrePrompt : {false, true}) {
        SCOPED_TRACE(afterPrePrompt ? "after a pre-prompt" : "first dialog of the run");
        if (afterPrePrompt) {
            helper->showNotificationPrompt(false, root);
            tap(*dialog(), "Not Now");
        }
        helper->showFeedbackPopup(root);
        settle();
        auto shown = dialog();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->containerView()->cardView()->backgroundColor(),
                  afterPrePrompt ? Color::rgb(0.17, 0.17, 0.38, 0.4) : Color::whiteColor());
        EXPECT_EQ(shown->overlayView()->look().liveBlurEnabled, afterPrePrompt);
        EXPECT_EQ(shown->buttons()[1]->titleColorForState(ui::ControlState::normal),
                  afterPrePrompt ? Color::rgb(60.0 / 255, 1.0, 198.0 / 255) : kitButtonTitle);
        EXPECT_EQ(shown->buttons()[0]->titleColorForState(ui::ControlState::normal),
                  afterPrePrompt ? Color::lightGrayColor().withAlpha(0.7)
                                 : kits::CancelButton::appearance().titleColor);
        tap(*shown, "Dismiss");
    }
}

TEST_F(AlertHelperTest, NotNowOnlyLogsAndKeepsTheCount)
{
    // Not Now prints one line and leaves the count at 1. Permission is never asked and nothing is
    // registered.
    helper->showNotificationPrompt(false, root);
    tap(*dialog(), "Not Now");
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(console.lines(), (Lines{"Cancel tapped"}));
    EXPECT_EQ(defaults->integerForKey(countKey), 1);
    // Draining the centre first means a permission request, had one been queued, would already
    // show in the checks.
    drainCenter();
    EXPECT_EQ(permission->askCount(), 0);
    EXPECT_TRUE(registrar->threads().empty());
}

TEST_F(AlertHelperTest, NotifyMeRegistersOnlyWhenGrantedAndAuthorized)
{
    // Notify Me sets the count to 6, past the limit of 5, so the pre-prompt never shows again, and
    // asks permission with options 5. When permission is granted, the current settings are
    // printed, and the device registers only when those settings are authorized.
    const services::NotificationSettings authorized{services::AuthorizationStatus::authorized, 5};
    const struct {
        const char* name;
        bool allows;
        bool permissionKept; // false: the answer cannot be written, so the settings stay undetermined
        Lines lines;
        bool registers;
    } cases[] = {
        {"granted and authorized",
         true,
         true,
         {"Notify Me Tapped", "true", "Notification Settings: " + authorized.description()},
         true},
        {"granted, not authorized",
         true,
         false,
         {"Notify Me Tapped", "true",
          "Notification Settings: " + services::NotificationSettings{}.description()},
         false},
        {"refused", false, true, {"Notify Me Tapped", "false"}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        testsupport::TemporaryDirectory state;
        std::filesystem::path file = state / services::NotificationCenter::fileName;
        // Here a plain file named "blocked" stands where the centre's folder would be, so its
        // state file cannot be written.
        if (!row.permissionKept) {
            ASSERT_TRUE(foundation::File::writeAtomically(state / "blocked", "a file, not a folder").ok());
            file = state / "blocked" / services::NotificationCenter::fileName;
        }
        // Each row installs a fresh permission prompt, centre and registrar as the current ones.
        // Reassigning the fixture's members also lets waitForCenter and drainCenter reach this
        // row's centre.
        permission = std::make_shared<services::ScriptedAuthorizationPrompt>(row.allows);
        center = std::make_shared<services::NotificationCenter>(file, permission);
        services::NotificationCenter::setCurrent(center);
        registrar = std::make_shared<RecordingRegistrar>();
        ui::RemoteNotificationRegistrar::setCurrent(registrar);
        delegate->tokens.clear();
        defaults->removeObjectForKey(countKey);
        console.clear();

        helper->showNotificationPrompt(false, root);
        tap(*dialog(), "Notify Me");
        EXPECT_EQ(defaults->integerForKey(countKey), 6);
        // Waits until the expected number of lines has been printed and, for the registering row,
        // a token has arrived. drainCenter then makes sure no later line is still on its way
        // before the exact comparison.
        ASSERT_TRUE(waitForCenter([&] {
            return console.lines().size() >= row.lines.size() &&
                   (!row.registers || !delegate->tokens.empty());
        }));
        drainCenter();

        EXPECT_EQ(console.lines(), row.lines);
        EXPECT_EQ(permission->askedOptions(), (std::vector<services::AuthorizationOptions>{5}));
        const auto threads = registrar->threads();
        ASSERT_EQ(threads.size(), row.registers ? 1u : 0u);
        if (row.registers) {
            // The registrar runs its completion on the thread that asked, so matching the test's
            // thread shows the request was made on the main thread.
            EXPECT_EQ(threads.front(), std::this_thread::get_id())
                << "registration is made on the main thread";
            EXPECT_EQ(delegate->tokens, (std::vector<ui::DeviceToken>{{0x0a, 0xbc, 0x01}}));
        }
        EXPECT_EQ(defaults->integerForKey(countKey), 6);
        helper->showNotificationPrompt(false, root);
        EXPECT_EQ(root->presentedViewController(), nullptr) << "accepted once, never again";
    }
}

TEST_F(AlertHelperTest, PromptsOutliveTheirOwnerWhileOnScreen)
{
    // Once the test drops its own reference, only the prompt's actions keep the helper alive. The
    // No answer and then Send must still work through that helper, and it must be released once
    // the dialog is gone.
    std::weak_ptr<AlertHelper> watched = helper;
    helper->showRatingPrompt(root);
    settle();
    helper.reset();
    ASSERT_FALSE(watched.expired()) << "the alert's actions hold the helper";
    // The alert's action is triggered directly instead of with a tap on screen.
    ASSERT_TRUE(alert()->tapAction("No").ok());
    settle();
    entryScreen()->feedbackTextField->setText("still here");
    tap(*dialog(), "Send");
    main.runUntilIdle();
    EXPECT_EQ(client.memory().objects("Feedback").size(), 1u);
    EXPECT_TRUE(watched.expired()) << "and lets it go once the dialog is gone";
}

} // namespace
