#pragma once

#include "platform/foundation/Result.h"
#include "platform/services/MailMessage.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
class TextField;
class TextView;
} // namespace ui

namespace services {

class MailComposeViewController;
class MailHandler;

// The platform's numbering of how the user left the composer.
enum class MailComposeResult : int { cancelled = 0, saved = 1, sent = 2, failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // Called once per composer, on the main thread, when the user has left it; the delegate dismisses it.
    virtual void mailComposeController(MailComposeViewController& controller, MailComposeResult result,
                                       const std::optional<foundation::Error>& error) = 0;
};

/*
 * The mail composer: recipients, subject and a plain-text body, prefilled by the application and
 * editable by the user.
 *
 * 1. "Send" reads the fields. A message the mail handler would refuse (no recipient, an address that
 *    is not one plain address, a line break in the subject) gets an alert and stays open for fixing.
 *    Otherwise the handler takes it on a background thread (MailHandler::current(): the desktop's
 *    mail program or the outbox), and the result is sent (2) or, when the handler failed, failed (3).
 * 2. "Cancel" asks whether to delete the draft (cancelled, 0) or save it (saved, 1, kept by the
 *    handler's drafts; failed when that fails), or to go back to editing.
 * 3. The delegate hears exactly one result, whatever the user taps and however often.
 */
class MailComposeViewController : public ui::ViewController {
public:
    static constexpr const char* deleteDraftTitle = "Delete Draft";
    static constexpr const char* saveDraftTitle = "Save Draft";
    static constexpr const char* keepEditingTitle = "Cancel";

    explicit MailComposeViewController(std::shared_ptr<MailHandler> handler = nullptr);
    static std::shared_ptr<MailComposeViewController> create(std::shared_ptr<MailHandler> handler = nullptr);

    // Whether a mail handler is available (MailHandler::current()).
    static bool canSendMail();

    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const
    {
        return delegate_.lock();
    }
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    void setSubject(std::string subject);
    void setMessageBody(std::string body, bool isHTML);
    void setToRecipients(std::vector<std::string> recipients);

    // The message as the fields hold it now.
    MailMessage message() const;

    // What the buttons do, for tests and scripts.
    foundation::Status send();
    void cancel();
    void deleteDraft();
    void saveDraft();
    bool hasFinished() const { return finished_; }

    void loadView() override;

    // "a@b.example, c@d.example" into its addresses (commas or semicolons, blanks trimmed).
    static std::vector<std::string> splitRecipients(const std::string& text);

private:
    void fillFields();
    void finish(MailComposeResult result, std::optional<foundation::Error> error);
    void showProblem(const std::string& title, const std::string& message);

    std::shared_ptr<MailHandler> handler_;
    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    MailMessage prefilled_;
    bool busy_ = false;
    bool finished_ = false;

    std::shared_ptr<ui::TextField> toField_;
    std::shared_ptr<ui::TextField> subjectField_;
    std::shared_ptr<ui::TextView> bodyView_;
    std::shared_ptr<ui::Button> sendButton_;
};

} // namespace services
