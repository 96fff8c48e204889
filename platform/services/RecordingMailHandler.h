#pragma once

#include "platform/services/MailHandler.h"

#include <mutex>
#include <optional>
#include <vector>

namespace services {

// A mail handler for tests: records what was sent or saved, fails when told to.
class RecordingMailHandler : public MailHandler {
public:
    explicit RecordingMailHandler(bool available = true);

    bool isAvailable() const override;
    foundation::Status send(const MailMessage& message) override;
    foundation::Result<std::filesystem::path> saveDraft(const MailMessage& message) override;

    void setAvailable(bool available);
    // Makes every later send and save fail with this error (none: succeed).
    void failWith(std::optional<foundation::Error> error);

    std::vector<MailMessage> sent() const;
    std::vector<MailMessage> drafts() const;

private:
    mutable std::mutex mutex_;
    bool available_;
    std::optional<foundation::Error> failure_;
    std::vector<MailMessage> sent_;
    std::vector<MailMessage> drafts_;
};

} // namespace services
