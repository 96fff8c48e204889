/*
 * A feedback screen whose email field, description text view and send button come from an
 * interface description through the outlets registered below. It lays these out once its view
 * loads and clears the prompt text when editing begins. Return in the email field moves to the
 * description. The send action passes the description and the email text to a FeedbackHelper,
 * unless the description is empty or still the prompt.
 */
#include "settings/DirectFeedbackViewController.h"

#include "core/LayoutHelpers.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/View.h"

// The helper is made here, so it exists before any action can reach sendFeedbackTapped.
DirectFeedbackViewController::DirectFeedbackViewController()
    : feedbackHelper(std::make_shared<FeedbackHelper>(NotificationHelper()))
{
}

void DirectFeedbackViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // setupLayout dereferences the outlets, so they must already be connected when viewDidLoad
    // runs.
    setupLayout();
}

void DirectFeedbackViewController::didReceiveMemoryWarning()
{
    ui::ViewController::didReceiveMemoryWarning();
}

void DirectFeedbackViewController::touchesBegan(const ui::Touches&, const ui::Event&)
{
    // A touch that reaches the controller ends editing anywhere in its view, forcibly, and the
    // touch is not passed further up.
    view()->endEditing(true);
}

void DirectFeedbackViewController::textFieldDidBeginEditing(ui::TextField& textField)
{
    // Only the prompt is cleared; text the user typed stays.
    if (textField.text() == emailPrompt) {
        textField.setText(std::string());
    }
}

bool DirectFeedbackViewController::textFieldShouldReturn(ui::TextField&)
{
    // Return in any field this controller delegates for moves focus to the description, whichever
    // field it was.
    descriptionField->becomeFirstResponder();
    return true;
}

void DirectFeedbackViewController::textViewDidBeginEditing(ui::TextView& textView)
{
    if (textView.text() == feedbackPrompt) {
        textView.setText(std::string());
    }
}

void DirectFeedbackViewController::setupLayout()
{
    auto& root = *view();
    // The fields stack under the top edge: the email field is 120 down and 30 high, and the
    // description is 10 below it and 275 high. Both are padded 5 on the left and right. The button
    // sits 20 below the description, centered, 178 by 39.
    anchor(*emailField, AnchorArguments{.top = root.topAnchor(),
                                        .left = root.leftAnchor(),
                                        .right = root.rightAnchor(),
                                        .paddingTop = 120,
                                        .paddingLeft = 5,
                                        .paddingRight = 5,
                                        .height = 30});
    anchor(*descriptionField, AnchorArguments{.top = emailField->bottomAnchor(),
                                              .left = root.leftAnchor(),
                                              .right = root.rightAnchor(),
                                              .paddingTop = 10,
                                              .paddingLeft = 5,
                                              .paddingRight = 5,
                                              .height = 275});
    centerXInSuperview(*sendFeedbackButton, 0);
    anchor(*sendFeedbackButton,
           AnchorArguments{
               .top = descriptionField->bottomAnchor(), .paddingTop = 20, .width = 178, .height = 39});
}

void DirectFeedbackViewController::sendFeedbackTapped(const std::shared_ptr<ui::Responder>&)
{
    const std::string& feedback = descriptionField->text();
    // The prompt counts as empty, so an untouched description shows the banner and sends nothing.
    // The email text is not checked here.
    if (feedback == feedbackPrompt || feedback.empty()) {
        notifier.showBanner("Empty Field", "The Feedback field can't be empty", 4);
        return;
    }
    feedbackHelper->sendFeedback(feedback, emailField->text());
}

void DirectFeedbackViewController::registerClass(ui::ClassRegistry& registry)
{
    // The outlet and action names must match those in the interface description, and the action
    // name keeps its trailing colon.
    registry.addController<DirectFeedbackViewController>("DirectFeedbackViewController")
        .outlet("emailField", &DirectFeedbackViewController::emailField)
        .outlet("descriptionField", &DirectFeedbackViewController::descriptionField)
        .outlet("sendFeedbackButton", &DirectFeedbackViewController::sendFeedbackButton)
        .action("sendFeedbackTapped:", &DirectFeedbackViewController::sendFeedbackTapped);
}
