/*
 * Builds the application's three prompts: the rating alert, the feedback popup and the
 * notification pre-prompt. Every action that outlives the call captures a strong pointer taken
 * through self(), so the helper lives on while its prompt is showing. Choosing No in the rating
 * alert opens the feedback popup, whose Send action hands the field text to the feedback helper.
 * Accepting the notification prompt asks for authorization, then reads the settings, then
 * registers on the main queue. Two user-defaults keys limit how often the rating and notification
 * prompts appear.
 */
#include "core/AlertHelper.h"

#include "core/FeedbackHelper.h"
#include "core/FeedbackViewController.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/kits/CancelButton.h"
#include "platform/kits/DefaultButton.h"
#include "platform/kits/PopupDialog.h"
#include "platform/kits/PopupDialogContainerView.h"
#include "platform/kits/PopupDialogDefaultView.h"
#include "platform/kits/PopupDialogOverlayView.h"
#include "platform/services/NotificationCenter.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceLoader.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using graphics::Color;
using graphics::Font;

// The optional text as the platform's debug description writes it: Optional("…") with the text
// escaped as a string literal, or nil.
std::string optionalDebugDescription(const std::optional<std::string>& text);

// The look of every popup dialog from now on, for the rest of the run.
void applyNotificationPromptAppearance()
{
    // This runs on every showNotificationPrompt call and writes the same values each time.
    auto& content = kits::PopupDialogDefaultView::appearance();
    content.titleFont = Font("Avenir-Medium", 16);
    content.titleColor = Color::whiteColor().withAlpha(0.7);
    content.messageFont = Font("Avenir-Medium", 14);
    content.messageColor = Color::whiteColor().withAlpha(0.9);

    auto& container = kits::PopupDialogContainerView::appearance();
    container.backgroundColor = Color::rgb(0.17, 0.17, 0.38, 0.4);
    container.cornerRadius = 2.0f;
    container.shadowEnabled = true;
    container.shadowColor = Color::blackColor();

    auto& overlay = kits::PopupDialogOverlayView::appearance();
    overlay.blurEnabled = true;
    overlay.blurRadius = 30;
    overlay.liveBlurEnabled = true;
    overlay.opacity = 0.7;
    overlay.color = Color::blackColor();

    auto& accept = kits::DefaultButton::appearance();
    accept.titleColor = Color::rgb(60.0 / 255, 1.0, 198.0 / 255, 1.0);
    accept.separatorColor = Color::whiteColor().withAlpha(0.4);
    accept.titleFont = Font("Avenir-Heavy", 17);
    accept.layer.shadowColor = Color::whiteColor();
    accept.layer.shadowOffset = {1, 1};
    accept.layer.shadowRadius = 5;
    accept.layer.shadowOpacity = 1.0f;

    auto& cancel = kits::CancelButton::appearance();
    cancel.titleColor = Color::lightGrayColor().withAlpha(0.7);
    cancel.separatorColor = Color::whiteColor().withAlpha(0.4);
}

// Registration is asked for from the notification centre's thread but made on the main queue.
void registerWhenAuthorized(const std::shared_ptr<dispatch::MainQueue>& mainQueue)
{
    // The queue comes in as an argument, captured by the accept action on the main thread, instead
    // of being looked up inside this callback, which runs on the notification centre's thread.
    services::NotificationCenter::current()->getNotificationSettings(
        [mainQueue](const services::NotificationSettings& settings) {
            foundation::Console::print("Notification Settings: " + settings.description());
            if (settings.authorizationStatus == services::AuthorizationStatus::authorized) {
                // Any status other than authorized is only logged.
                mainQueue->async([] { ui::Application::shared().registerForRemoteNotifications(); });
            }
        });
}

} // namespace

AlertHelper::AlertHelper(std::shared_ptr<foundation::UserDefaults> defaults,
                         std::shared_ptr<FeedbackHelper> feedbackHelper, NotificationHelper notifier)
    : defaults_(std::move(defaults)), feedbackHelper_(std::move(feedbackHelper)), notifier_(notifier)
{
    // Both are checked here, so the methods below can use them without null checks.
    if (!defaults_ || !feedbackHelper_) {
        throw std::invalid_argument("AlertHelper needs user defaults and a feedback helper");
    }
}

AlertHelper::~AlertHelper() = default;

// The lock is empty when no std::shared_ptr owns the helper, and the message then names the
// operation, as in "AlertHelper::showRatingPrompt: …".
std::shared_ptr<AlertHelper> AlertHelper::self(const char* operation)
{
    auto held = weak_from_this().lock();
    if (!held) {
        throw std::logic_error(std::string("AlertHelper::") + operation +
                               ": the helper must be owned by a std::shared_ptr");
    }
    return held;
}

void AlertHelper::showRatingPrompt(const std::shared_ptr<ui::ViewController>& on)
{
    // These checks come before self(), so a missing presenter or a stopped prompt returns quietly
    // even for a helper that nothing shares.
    if (!on || defaults_->objectForKey(stopPromptKey)) {
        return;
    }
    auto helper = self("showRatingPrompt");
    auto alert =
        ui::AlertController::create("Enjoying the app?", std::string(), ui::AlertControllerStyle::alert);
    // A copy is captured so that the No action can present the feedback popup on the same
    // controller after this call has returned.
    auto presenter = on;
    alert->addAction(ui::AlertAction::create(
        "No", ui::AlertActionStyle::defaultStyle,
        [helper, presenter](ui::AlertAction&) { helper->showFeedbackPopup(presenter); }));
    alert->addAction(
        ui::AlertAction::create("Yes", ui::AlertActionStyle::defaultStyle, [helper](ui::AlertAction&) {
            services::StoreReview::requestReview();
            // Only Yes sets the key, so a user who taps No can be asked again later.
            helper->defaults_->setBool(true, stopPromptKey);
        }));
    on->present(alert, true);
}

void AlertHelper::showFeedbackPopup(const std::shared_ptr<ui::ViewController>& on)
{
    if (!on) {
        return;
    }
    auto helper = self("showFeedbackPopup");
    // The Send action captures the entry screen so that it can read the field's text when it is
    // tapped.
    auto entry = std::make_shared<FeedbackViewController>(FeedbackViewController::defaultNibName);
    auto dialog =
        kits::PopupDialog::create(entry, kits::LayoutAxis::horizontal,
                                  kits::PopupDialogTransitionStyle::bounceDown, 340, true, true, false, {});
    auto dismiss = kits::CancelButton::create("Dismiss", 60, true, [] {});
    auto send = kits::DefaultButton::create("Send", 60, true, [helper, entry] {
        // The outlet is read each time the lambda runs, and an unconnected field gives no text,
        // which is logged as nil. It is read once for the log line and once for the check.
        const auto fieldText = [&entry]() -> std::optional<std::string> {
            auto field = entry->feedbackTextField.get();
            return field ? field->text() : std::nullopt;
        };
        foundation::Console::print("Message sent : " + optionalDebugDescription(fieldText()));
        const auto text = fieldText();
        // The starting text counts as empty because the entry screen clears it only when editing
        // begins, so a user who never taps the field would otherwise send the prompt text.
        if (!text || text->empty() || *text == FeedbackViewController::startingText) {
            helper->notifier_.showBanner("Empty Field", "Field Can't Be Empty", 4);
            return;
        }
        // The popup passes an empty e-mail rather than none, so the saved object holds "email" as
        // empty text.
        helper->feedbackHelper_->sendFeedback(*text, std::string());
    });
    dialog->addButtons({dismiss, send});
    on->present(dialog, true);
}

void AlertHelper::showNotificationPrompt(bool animated, const std::shared_ptr<ui::ViewController>& on)
{
    // Counts 0 through 4 show the prompt. Since the completion below adds one per presentation,
    // the prompt stops after five presentations.
    if (!on || defaults_->integerForKey(notificationRequestShownCountKey) > 4) {
        return;
    }
    auto helper = self("showNotificationPrompt");
    applyNotificationPromptAppearance();
    // When no image is found, the dialog is given null.
    auto image = ui::InterfaceLoader::current()->imageNamed("pushAlertImage.png");
    auto dialog = kits::PopupDialog::create(
        "New Wallpaper Notifications",
        "Always keep your screen fresh by getting notified when new wallpapers are available.",
        image ? *image : nullptr, kits::LayoutAxis::vertical, kits::PopupDialogTransitionStyle::bounceUp, 580,
        true, true, false, {});
    auto decline =
        kits::CancelButton::create("Not Now", 45, true, [] { foundation::Console::print("Cancel tapped"); });
    auto accept = kits::DefaultButton::create("Notify Me", 45, true, [helper] {
        foundation::Console::print("Notify Me Tapped");
        // Writing 6 puts the count above the limit of 4, so once Notify Me is tapped the prompt
        // never shows again.
        helper->defaults_->setInteger(6, notificationRequestShownCountKey);
        // This is taken here, while on the main thread, because the answers below arrive on the
        // notification centre's thread.
        auto mainQueue = dispatch::MainQueue::currentShared();
        services::NotificationCenter::current()->requestAuthorization(
            services::authorizationOptionBadge | services::authorizationOptionAlert,
            [mainQueue](bool granted, const std::optional<foundation::Error>&) {
                // The error is ignored; only a granted answer goes on to the settings check.
                foundation::Console::print(granted ? "true" : "false");
                if (granted) {
                    registerWhenAuthorized(mainQueue);
                }
            });
    });
    dialog->addButtons({decline, accept});
    // The count rises when the presentation completes, whichever button is tapped later, Not Now
    // included.
    on->present(dialog, animated,
                [helper] { helper->defaults_->incrementInteger(notificationRequestShownCountKey); });
}

namespace {

// The UTF-8 sequence at `at`: how many bytes it takes and whether they form a scalar. A malformed
// sequence takes its longest well-formed start (at least one byte), which becomes one replacement
// character, as the platform's string type repairs text.
struct Sequence {
    // The number of bytes the scanner moves past; it is at least one.
    std::size_t length;
    bool wellFormed;
};

// The caller guarantees at < text.size(). Lead bytes 0x80 to 0xC1 and 0xF5 and above are never
// valid leads, so each of them is one malformed byte.
Sequence sequenceAt(const std::string& text, std::size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    // Only the second byte has a narrowed range; every later byte only has to be a continuation
    // byte, 10xxxxxx.
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // For four-byte forms these bounds exclude overlong encodings and scalars above U+10FFFF.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) {
            // A truncated sequence at the end of the text, such as E2 82, gives {2, false}, so
            // both bytes become one replacement.
            return {k, false};
        }
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        // For E2 41, the 0x41 is below 0x80 at k = 1, so only E2 is replaced and 'A' is printed on
        // the next pass.
        if (k == 1 ? (next < low || next > high) : (next & 0xC0) != 0x80) {
            return {k, false};
        }
    }
    return {length, true};
}

std::string optionalDebugDescription(const std::optional<std::string>& text)
{
    if (!text) {
        return "nil";
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "Optional(\"";
    for (std::size_t i = 0; i < text->size();) {
        const unsigned char c = static_cast<unsigned char>((*text)[i]);
        if (c >= 0x80) {
            // Other scalars print as they are.
            const auto sequence = sequenceAt(*text, i);
            out += sequence.wellFormed ? text->substr(i, sequence.length) : std::string("\xEF\xBF\xBD");
            i += sequence.length;
            continue;
        }
        // The index moves forward before the switch, so every ASCII branch uses exactly one byte.
        ++i;
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\0':
            out += "\\0";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += std::string("\\u{") + hex[c >> 4] + hex[c & 15] + "}";
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += "\")";
    return out;
}

} // namespace
