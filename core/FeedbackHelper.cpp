/*
 * Saves a feedback object with the text, an optional e-mail and a device description to the
 * backend in the background. It reports the outcome through a banner from a callback that keeps
 * the helper alive.
 */
#include "core/FeedbackHelper.h"

#include "core/AppVersion.h"
#include "core/DeviceModel.h"
#include "platform/backend/ACL.h"
#include "platform/backend/Object.h"
#include "platform/foundation/DeviceInfo.h"

#include <stdexcept>

FeedbackHelper::FeedbackHelper(NotificationHelper notifier) : notifier_(notifier) {}

void FeedbackHelper::sendFeedback(const std::string& feedback, const std::optional<std::string>& email)
{
    // This check comes before any object is built, so an unowned helper throws without saving
    // anything.
    auto self = weak_from_this().lock();
    if (!self) {
        throw std::logic_error("FeedbackHelper::sendFeedback: the helper must be owned by a std::shared_ptr");
    }
    backend::Object object(className);
    backend::ACL acl;
    object.set("feedback", feedback);
    object.set("basicDeviceData", deviceInfo());
    if (email) {
        object.set("email", *email);
    }
    object.setACL(acl);
    // The success flag is ignored; only the presence of an error decides which banner appears.
    object.saveInBackground([self](bool, std::optional<backend::Error> error) {
        if (error) {
            self->notifier_.showBanner("Error", "Please use the contact us button on the settings menu.", 0);
        } else {
            self->notifier_.showBanner("Sent", "Thank you for your feedback.", 3);
        }
    });
}

std::string FeedbackHelper::deviceInfo() const
{
    // The parts are joined as the model, then " \n App Version: " and the version, then " \n iOS:
    // " and the system version.
    return deviceModelIdentifier() + " \n App Version: " + appVersion() +
           " \n iOS: " + foundation::DeviceInfo::systemVersion();
}
