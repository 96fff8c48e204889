#pragma once

#include "platform/foundation/Result.h"
#include "platform/services/MailMessage.h"

#include <filesystem>
#include <memory>

namespace services {

// Whatever takes a composed message off the composer's hands: the desktop's mail program, an outbox
// folder, or a recorder in tests. `send` and `saveDraft` block, so the composer calls them off the
// main thread.
class MailHandler {
public:
    virtual ~MailHandler() = default;

    virtual bool isAvailable() const = 0;
    virtual foundation::Status send(const MailMessage& message) = 0;
    // Keeps the message as an Internet message file in the drafts folder (ServiceFolders::data()/Drafts).
    virtual foundation::Result<std::filesystem::path> saveDraft(const MailMessage& message);

    // The process-wide handler. The first use picks an OutboxMailHandler when WALLPAPERS_OUTBOX_DIR is
    // set, else a DesktopMailHandler (xdg-email, available only when the desktop has a mail program).
    // Returns the one replaced.
    static std::shared_ptr<MailHandler> current();
    static std::shared_ptr<MailHandler> setCurrent(std::shared_ptr<MailHandler> handler);

    // Writes `message` as a new, uniquely named .eml file into `folder`.
    static foundation::Result<std::filesystem::path> writeMessageFile(const std::filesystem::path& folder,
                                                                      const MailMessage& message);
};

} // namespace services
