#pragma once

#include "platform/services/MailHandler.h"

#include <string>
#include <vector>

namespace services {

// Hands a message to the desktop's mail program through xdg-email, which opens it ready to send.
// Every field is a separate argument; no shell is involved.
class DesktopMailHandler : public MailHandler {
public:
    explicit DesktopMailHandler(std::string program = "xdg-email");

    bool isAvailable() const override;
    foundation::Status send(const MailMessage& message) override;

    // The command line for `message` (after validation), for tests and logs.
    static foundation::Result<std::vector<std::string>> commandLine(const std::string& program,
                                                                    const MailMessage& message);

private:
    std::string program_;
};

} // namespace services
