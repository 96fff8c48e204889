#pragma once

#include "core/NotificationHelper.h"

#include <memory>

namespace foundation {
class UserDefaults;
}

namespace ui {
class ViewController;
}

class FeedbackHelper;

/*
 * The prompts with which the application asks the user something: the rating prompt (which leads to
 * the store's rating request or to the feedback popup), the feedback popup and the notification
 * pre-prompt (which leads to the permission request and the push registration).
 *
 * Owners keep it in a std::shared_ptr: the actions of an alert or dialog on screen hold it, so it
 * outlives its owner while one of its prompts is showing. Everything runs on the main thread except
 * the notification centre's two answers, which only log and hop back to the main queue.
 */
class AlertHelper : public std::enable_shared_from_this<AlertHelper> {
public:
    // Shows nothing once "stopPrompt" holds any value (false included).
    virtual void showRatingPrompt(const std::shared_ptr<ui::ViewController>& on);
    virtual void showFeedbackPopup(const std::shared_ptr<ui::ViewController>& on);
    // Shows nothing once "notificationRequestShownCount" is 5 or more.
    virtual void showNotificationPrompt(bool animated, const std::shared_ptr<ui::ViewController>& on);

    AlertHelper(std::shared_ptr<foundation::UserDefaults> defaults,
                std::shared_ptr<FeedbackHelper> feedbackHelper, NotificationHelper notifier);
    virtual ~AlertHelper();
    AlertHelper(const AlertHelper&) = delete;
    AlertHelper& operator=(const AlertHelper&) = delete;

    static constexpr const char* stopPromptKey = "stopPrompt";
    static constexpr const char* notificationRequestShownCountKey = "notificationRequestShownCount";

private:
    std::shared_ptr<AlertHelper> self(const char* operation);

    const std::shared_ptr<foundation::UserDefaults> defaults_;
    const std::shared_ptr<FeedbackHelper> feedbackHelper_;
    const NotificationHelper notifier_;
};
