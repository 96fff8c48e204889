/*
 * A mail handler that writes each message into its folder through writeMessageFile; an empty
 * folder path marks it unavailable.
 */
#include "platform/services/OutboxMailHandler.h"

namespace services {

OutboxMailHandler::OutboxMailHandler(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool OutboxMailHandler::isAvailable() const
{
    return !folder_.empty();
}

foundation::Status OutboxMailHandler::send(const MailMessage& message)
{
    // A write failure's error becomes the send status.
    auto written = writeMessageFile(folder_, message);
    if (!written) {
        return written.error();
    }
    return foundation::succeeded();
}

} // namespace services
