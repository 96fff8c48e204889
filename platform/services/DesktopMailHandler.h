#pragma once

#include "platform/services/MailHandler.h"

#include <optional>
#include <string>
#include <vector>

namespace services {

// Hands a message to the desktop's mail program through xdg-email, which opens it ready to send.
// Every field is a separate argument; no shell is involved. xdg-email alone is no mail program: mail
// can be sent only when the desktop names a handler for mailto: links (asked of xdg-mime each time,
// since the user may set one up while the application runs).
class DesktopMailHandler : public MailHandler {
public:
    explicit DesktopMailHandler(std::string program = "xdg-email", std::string mimeQuery = "xdg-mime");

    // Blocks while xdg-mime answers (a few milliseconds).
    bool isAvailable() const override;
    // The desktop entry that handles mailto: ("org.example.Mail.desktop"), or none.
    std::optional<std::string> mailtoHandler() const;
    foundation::Status send(const MailMessage& message) override;

    // The command line for `message` (after validation), for tests and logs.
    static foundation::Result<std::vector<std::string>> commandLine(const std::string& program,
                                                                    const MailMessage& message);

private:
    std::string program_;
    std::string mimeQuery_;
};

} // namespace services
