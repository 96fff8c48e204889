/*
 * Controls the feedback entry screen. Once the view has loaded, it makes itself the text field's
 * delegate and adds a tap recognizer that ends editing. Its outlets are bound to names in the
 * class registry so that the interface description can connect them.
 */
#include "core/FeedbackViewController.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

FeedbackViewController::FeedbackViewController(std::string nib) : ui::ViewController(std::move(nib)) {}

void FeedbackViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The cast relies on the controller being owned by a std::shared_ptr by the time its view
    // loads.
    auto self = std::static_pointer_cast<FeedbackViewController>(shared_from_this());
    if (auto field = feedbackTextField.get()) {
        // A field that the description did not connect is skipped, so the controller gets no
        // delegate calls from it.
        field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    }
    // A weak capture is used so that the recognizer, which the view keeps, does not hold the
    // controller alive.
    std::weak_ptr<FeedbackViewController> weakSelf = self;
    view()->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer& tap) {
        auto screen = weakSelf.lock();
        // Only a finished tap ends editing, and only while the screen still exists.
        if (screen && tap.state() == ui::GestureState::ended) {
            screen->endEditing();
        }
    }));
}

void FeedbackViewController::endEditing()
{
    view()->endEditing(true);
}

void FeedbackViewController::textFieldDidBeginEditing(ui::TextField& textField)
{
    // Only the exact starting text is cleared, so text the user has typed is kept when editing
    // resumes.
    if (textField.text() == startingText) {
        textField.setText(std::string());
    }
}

bool FeedbackViewController::textFieldShouldReturn(ui::TextField& textField)
{
    (void)textField;
    endEditing();
    return true;
}

void FeedbackViewController::registerClass(ui::ClassRegistry& registry)
{
    registry.addController<FeedbackViewController>("FeedbackViewController")
        .outlet("feedbackTextField", &FeedbackViewController::feedbackTextField)
        .outlet("titleLabel", &FeedbackViewController::titleLabel)
        .outlet("messageLabel", &FeedbackViewController::messageLabel);
}
