/*
 * Test mail handler that keeps sent messages and saved drafts in memory behind one mutex, with an
 * optional error that makes send and saveDraft fail before anything is recorded.
 */
#include "platform/services/RecordingMailHandler.h"

namespace services {

RecordingMailHandler::RecordingMailHandler(bool available) : available_(available) {}

bool RecordingMailHandler::isAvailable() const
{
    std::lock_guard lock(mutex_);
    return available_;
}

foundation::Status RecordingMailHandler::send(const MailMessage& message)
{
    std::lock_guard lock(mutex_);
    // A failed send is not recorded, so sent() lists only successes; availability is not checked
    // here.
    if (failure_) {
        return *failure_;
    }
    sent_.push_back(message);
    return foundation::succeeded();
}

foundation::Result<std::filesystem::path> RecordingMailHandler::saveDraft(const MailMessage& message)
{
    std::lock_guard lock(mutex_);
    if (failure_) {
        return *failure_;
    }
    drafts_.push_back(message);
    // Draft names count up from one in save order: the second saved draft is draft-2.eml.
    return std::filesystem::path("draft-" + std::to_string(drafts_.size()) + ".eml");
}

void RecordingMailHandler::setAvailable(bool available)
{
    std::lock_guard lock(mutex_);
    available_ = available;
}

void RecordingMailHandler::failWith(std::optional<foundation::Error> error)
{
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

std::vector<MailMessage> RecordingMailHandler::sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

std::vector<MailMessage> RecordingMailHandler::drafts() const
{
    std::lock_guard lock(mutex_);
    return drafts_;
}

} // namespace services
