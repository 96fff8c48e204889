/*
 * Shows an editable mail form and turns what the user does into exactly one result for the
 * delegate. The setters store into prefilled_, and fillFields copies those values into the fields
 * once loadView has made them. send and saveDraft hand the message to a MailHandler on the worker
 * pool and post the outcome back to the calling queue, which then calls finish. busy_ blocks every
 * other action in the meantime, and finished_ lets finish act only once.
 */
#include "platform/services/MailComposeViewController.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/services/MailHandler.h"
#include "platform/services/MailMessageEncoder.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace services {

namespace {

// Layout in points: the top bar, the height of the To and Subject rows and the width of their
// captions.
constexpr double barHeight = 44;
constexpr double inset = 12;
constexpr double fieldHeight = 44;
constexpr double captionWidth = 70;
const graphics::Color separatorColor = graphics::Color::white(0.85);

// Only spaces and tabs are trimmed. Text made only of them gives an empty string, which
// splitRecipients then drops.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The inverse of splitRecipients for display: {"a@x", "b@y"} becomes "a@x, b@y". message()
// compares the field against exactly this form.
std::string joinedRecipients(const std::vector<std::string>& recipients)
{
    std::string joined;
    for (const auto& recipient : recipients) {
        joined += (joined.empty() ? "" : ", ") + recipient;
    }
    return joined;
}

std::shared_ptr<ui::Button> barButton(const std::string& title, const std::string& identifier, bool bold)
{
    auto button = ui::Button::create(ui::ButtonType::system);
    button->setTitle(title, ui::ControlState::normal);
    button->setTitleFont(bold ? graphics::Font::boldSystemFont(17) : graphics::Font::systemFont(17));
    button->setIdentifier(identifier);
    return button;
}

} // namespace

MailComposeViewController::MailComposeViewController(std::shared_ptr<MailHandler> handler)
    : handler_(std::move(handler))
{
    setTitle("New Message");
}

std::shared_ptr<MailComposeViewController>
MailComposeViewController::create(std::shared_ptr<MailHandler> handler)
{
    return std::make_shared<MailComposeViewController>(std::move(handler));
}

// Asks the process-wide handler, not the one a particular composer may have been given.
bool MailComposeViewController::canSendMail()
{
    return MailHandler::current()->isAvailable();
}

std::vector<std::string> MailComposeViewController::splitRecipients(const std::string& text)
{
    std::vector<std::string> recipients;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find_first_of(",;", start);
        const auto piece =
            trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Empty pieces from doubled or trailing separators are skipped, so "a@x; ;b@y," gives
        // {"a@x", "b@y"}. With a trailing separator the loop makes a last pass at the text's size,
        // reads an empty piece, finds no separator and stops.
        if (!piece.empty()) {
            recipients.push_back(piece);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return recipients;
}

void MailComposeViewController::setSubject(std::string subject)
{
    prefilled_.subject = std::move(subject);
    fillFields();
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML)
{
    prefilled_.body = std::move(body);
    prefilled_.isHTML = isHTML;
    fillFields();
}

void MailComposeViewController::setToRecipients(std::vector<std::string> recipients)
{
    prefilled_.toRecipients = std::move(recipients);
    fillFields();
}

void MailComposeViewController::fillFields()
{
    // Before loadView the fields do not exist, so the values wait in prefilled_ and loadView calls
    // this again. Once the view is loaded, each setter rewrites all three fields, including
    // anything the user typed.
    if (!toField_) {
        return;
    }
    toField_->setText(joinedRecipients(prefilled_.toRecipients));
    subjectField_->setText(prefilled_.subject);
    bodyView_->setText(prefilled_.body);
}

MailMessage MailComposeViewController::message() const
{
    if (!toField_) {
        return prefilled_;
    }
    MailMessage current;
    // Recipients set in code stay exactly as given (and are validated as given); only a list the user
    // has edited is split at commas.
    const std::string typed = toField_->text().value_or("");
    // For example, a prefilled {"x,y@z"} is shown as "x,y@z". If the user leaves it untouched, it
    // goes out as that one entry and is not split into "x" and "y@z".
    current.toRecipients =
        typed == joinedRecipients(prefilled_.toRecipients) ? prefilled_.toRecipients : splitRecipients(typed);
    current.subject = subjectField_->text().value_or("");
    current.body = bodyView_->text();
    // The body view holds plain text, so the HTML flag always comes from setMessageBody.
    current.isHTML = prefilled_.isHTML;
    return current;
}

void MailComposeViewController::loadView()
{
    const auto& profile = ui::ScreenProfile::current();
    const double width = profile.size.width;
    auto root = ui::View::create(profile.bounds());
    root->setIdentifier("mailComposer");
    root->setBackgroundColor(graphics::Color::whiteColor());
    // Buttons and sheet actions capture only a weak reference. The controller owns its view, and
    // the view holds these callbacks, so a strong capture would keep the controller alive through
    // itself.
    std::weak_ptr<MailComposeViewController> weakSelf =
        std::static_pointer_cast<MailComposeViewController>(shared_from_this());

    // Rows are stacked down from the status bar: the bar first, then To and Subject at fieldHeight
    // each. Each row sits under a one-point separator.
    double y = profile.statusBarHeight;
    auto title = ui::Label::create({0, y, width, barHeight});
    title->setText(this->title());
    title->setFont(graphics::Font::boldSystemFont(17));
    title->setTextAlignment(graphics::TextAlignment::center);
    root->addSubview(title);

    auto cancelButton = barButton("Cancel", "mail.cancel", false);
    cancelButton->setFrame({inset, y, cancelButton->intrinsicContentSize().width, barHeight});
    cancelButton->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) {
                self->cancel();
            }
        },
        ui::ControlEvent::touchUpInside);
    root->addSubview(cancelButton);

    sendButton_ = barButton("Send", "mail.send", true);
    const double sendWidth = sendButton_->intrinsicContentSize().width;
    sendButton_->setFrame({width - inset - sendWidth, y, sendWidth, barHeight});
    sendButton_->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) {
                (void)self->send();
            }
        },
        ui::ControlEvent::touchUpInside);
    root->addSubview(sendButton_);
    y += barHeight;

    // Captures y by reference, so each call places its row at the current y and then moves y down
    // for the next row.
    const auto addRow = [&](const std::string& caption, const std::string& identifier) {
        auto separator = ui::View::create({0, y, width, 1});
        separator->setBackgroundColor(separatorColor);
        root->addSubview(separator);
        auto label = ui::Label::create({inset, y, captionWidth, fieldHeight});
        label->setText(caption);
        label->setTextColor(graphics::Color::grayColor());
        root->addSubview(label);
        auto field =
            ui::TextField::create({inset + captionWidth, y, width - 2 * inset - captionWidth, fieldHeight});
        field->setIdentifier(identifier);
        root->addSubview(field);
        y += fieldHeight;
        return field;
    };
    toField_ = addRow("To:", "mail.to");
    subjectField_ = addRow("Subject:", "mail.subject");
    auto separator = ui::View::create({0, y, width, 1});
    separator->setBackgroundColor(separatorColor);
    root->addSubview(separator);

    // The body starts just below the last separator and fills the rest of the screen's height.
    bodyView_ = ui::TextView::create({inset, y + 1, width - 2 * inset, profile.size.height - y - 1});
    bodyView_->setIdentifier("mail.body");
    bodyView_->setFont(graphics::Font::systemFont(15));
    root->addSubview(bodyView_);

    setView(root);
    fillFields();
}

foundation::Status MailComposeViewController::send()
{
    // A second tap while a send or save is running, or after the result, is refused, so the
    // handler never gets the message twice.
    if (finished_ || busy_) {
        return foundation::Status::failure("the mail composer has already been left");
    }
    const MailMessage outgoing = message();
    // A message that fails validation does not set busy_, so the user can fix the fields and tap
    // Send again.
    if (auto valid = MailMessageEncoder::validate(outgoing); !valid) {
        showProblem("Cannot Send Mail", valid.error().message);
        return valid;
    }
    // A handler given to the constructor takes priority; otherwise the process-wide one is used.
    auto handler = handler_ ? handler_ : MailHandler::current();
    busy_ = true;
    if (sendButton_) {
        sendButton_->setEnabled(false);
    }
    // This strong reference keeps the controller alive until the result arrives, even if whoever
    // presented it lets go of it in the meantime.
    auto self = std::static_pointer_cast<MailComposeViewController>(shared_from_this());
    // Captured here, on the thread that called send, so the worker knows where to post the result
    // that finish and the delegate then handle.
    auto mainQueue = dispatch::MainQueue::currentShared();
    // The screen moves on into the main-queue task, so the worker never holds it last.
    dispatch::WorkerPool::shared().async([self = std::move(self), handler, outgoing, mainQueue]() mutable {
        auto sent = handler->send(outgoing);
        mainQueue->async([self = std::move(self), sent = std::move(sent)] {
            self->busy_ = false;
            if (sent) {
                self->finish(MailComposeResult::sent, std::nullopt);
            } else {
                self->finish(MailComposeResult::failed, sent.error());
            }
        });
    });
    return foundation::succeeded();
}

void MailComposeViewController::cancel()
{
    // Ignored while a send or save is in flight or after the result, so no sheet can offer a
    // second outcome.
    if (finished_ || busy_) {
        return;
    }
    std::weak_ptr<MailComposeViewController> weakSelf =
        std::static_pointer_cast<MailComposeViewController>(shared_from_this());
    auto sheet =
        ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::actionSheet);
    sheet->addAction(ui::AlertAction::create(deleteDraftTitle, ui::AlertActionStyle::destructive,
                                             [weakSelf](ui::AlertAction&) {
                                                 if (auto self = weakSelf.lock()) {
                                                     self->deleteDraft();
                                                 }
                                             }));
    sheet->addAction(ui::AlertAction::create(saveDraftTitle, ui::AlertActionStyle::defaultStyle,
                                             [weakSelf](ui::AlertAction&) {
                                                 if (auto self = weakSelf.lock()) {
                                                     self->saveDraft();
                                                 }
                                             }));
    // Keep editing has no handler: choosing it leaves the composer as it was.
    sheet->addAction(ui::AlertAction::create(keepEditingTitle, ui::AlertActionStyle::cancel));
    present(sheet, true);
}

void MailComposeViewController::deleteDraft()
{
    // Only the busy check is needed here, because finish itself ignores every call after the first
    // result.
    if (!busy_) {
        finish(MailComposeResult::cancelled, std::nullopt);
    }
}

void MailComposeViewController::saveDraft()
{
    // Uses the same guards and the same thread hand-off as send, but skips validation, so a draft
    // may have no recipient or may hold unchecked addresses.
    if (finished_ || busy_) {
        return;
    }
    busy_ = true;
    auto handler = handler_ ? handler_ : MailHandler::current();
    auto self = std::static_pointer_cast<MailComposeViewController>(shared_from_this());
    auto mainQueue = dispatch::MainQueue::currentShared();
    dispatch::WorkerPool::shared().async(
        [self = std::move(self), handler, draft = message(), mainQueue]() mutable {
            auto saved = handler->saveDraft(draft);
            mainQueue->async([self = std::move(self), saved = std::move(saved)] {
                self->busy_ = false;
                if (saved) {
                    self->finish(MailComposeResult::saved, std::nullopt);
                } else {
                    self->finish(MailComposeResult::failed, saved.error());
                }
            });
        });
}

void MailComposeViewController::finish(MailComposeResult result, std::optional<foundation::Error> error)
{
    // Whichever of send, save or delete reaches this line first decides the result; later calls
    // just return.
    if (finished_) {
        return;
    }
    finished_ = true;
    if (auto target = mailComposeDelegate()) {
        target->mailComposeController(*this, result, error);
    } else {
        // With no delegate, nothing else would dismiss the composer, so it dismisses itself.
        dismiss(true);
    }
}

void MailComposeViewController::showProblem(const std::string& title, const std::string& message)
{
    auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::alert);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle));
    present(alert, true);
}

} // namespace services
