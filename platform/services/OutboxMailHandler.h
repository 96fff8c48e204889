#pragma once

#include "platform/services/MailHandler.h"

namespace services {

// "Sends" by writing each message as an Internet message file into an outbox folder, from which a
// mail program or a script of the user's can pick it up.
class OutboxMailHandler : public MailHandler {
public:
    explicit OutboxMailHandler(std::filesystem::path folder);

    bool isAvailable() const override;
    foundation::Status send(const MailMessage& message) override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace services
