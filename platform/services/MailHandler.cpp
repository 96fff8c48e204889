/*
 * Holds the process-wide mail handler, which is created on first use and can be replaced. It also
 * writes a message as a new .eml file, which is how the default saveDraft keeps drafts.
 */
#include "platform/services/MailHandler.h"

#include "platform/services/AtomicFile.h"
#include "platform/services/DesktopMailHandler.h"
#include "platform/services/MailMessageEncoder.h"
#include "platform/services/OutboxMailHandler.h"
#include "platform/services/ServiceFolders.h"

#include <ctime>
#include <mutex>

namespace services {

namespace {

// Guards currentHandler so that the lazy creation in current() and a swap in setCurrent() never
// interleave.
std::mutex currentMutex;
std::shared_ptr<MailHandler> currentHandler;

std::string timestampStem(std::time_t time)
{
    std::tm local{};
    ::localtime_r(&time, &local);
    char buffer[32];
    // The 32-byte buffer holds the 23-character stem. The stem has only second precision, so
    // messages written in the same second share it.
    std::strftime(buffer, sizeof buffer, "message-%Y%m%d-%H%M%S", &local);
    return buffer;
}

} // namespace

std::shared_ptr<MailHandler> MailHandler::current()
{
    std::lock_guard lock(currentMutex);
    // After setCurrent(nullptr), the next call chooses again between the outbox and the desktop
    // handler.
    if (!currentHandler) {
        if (auto outbox = ServiceFolders::outbox()) {
            currentHandler = std::make_shared<OutboxMailHandler>(*outbox);
        } else {
            currentHandler = std::make_shared<DesktopMailHandler>();
        }
    }
    return currentHandler;
}

std::shared_ptr<MailHandler> MailHandler::setCurrent(std::shared_ptr<MailHandler> handler)
{
    std::lock_guard lock(currentMutex);
    auto previous = std::move(currentHandler);
    currentHandler = std::move(handler);
    return previous;
}

foundation::Result<std::filesystem::path> MailHandler::writeMessageFile(const std::filesystem::path& folder,
                                                                        const MailMessage& message)
{
    // The envelope's date is used for both the Date header and the file name, so the two always
    // agree.
    const auto envelope = MailMessageEncoder::localEnvelope();
    auto encoded = MailMessageEncoder::encode(message, envelope);
    if (!encoded) {
        return encoded.error();
    }
    return AtomicFile::createUnique(folder, timestampStem(envelope.date), "eml", *encoded);
}

foundation::Result<std::filesystem::path> MailHandler::saveDraft(const MailMessage& message)
{
    return writeMessageFile(ServiceFolders::data() / "Drafts", message);
}

} // namespace services
