#pragma once

#include "core/NotificationHelper.h"

#include <memory>
#include <optional>
#include <string>

/*
 * Sends one feedback text to the backend class "Feedback" together with an optional e-mail address and
 * a short description of the device, and tells the user the outcome in a banner. It checks nothing:
 * callers refuse empty texts before they call it.
 *
 * Owners keep it in a std::shared_ptr: a save under way holds it, so the outcome banner is shown even
 * when the screen that asked has gone.
 */
class FeedbackHelper : public std::enable_shared_from_this<FeedbackHelper> {
public:
    // Returns once the background save has started; the outcome reaches the user only as a banner.
    // Without an e-mail the object carries no "email" value; an empty one is stored as empty text.
    void sendFeedback(const std::string& feedback, const std::optional<std::string>& email);
    // The device model, the application version and the system version, built afresh on each call.
    std::string deviceInfo() const;

    explicit FeedbackHelper(NotificationHelper notifier);
    FeedbackHelper(const FeedbackHelper&) = delete;
    FeedbackHelper& operator=(const FeedbackHelper&) = delete;

    static constexpr const char* className = "Feedback";

private:
    const NotificationHelper notifier_;
};
