#pragma once

#include <string>
#include <vector>

namespace services {

// What the mail composer hands to a mail handler.
struct MailMessage {
    std::vector<std::string> toRecipients;
    std::string subject;
    std::string body;
    bool isHTML = false;
};

} // namespace services
