#pragma once

#include "core/FeedbackHelper.h"
#include "core/NotificationHelper.h"
#include "platform/kits/AnimatableButton.h"
#include "platform/kits/AnimatableTextField.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class ClassRegistry;
} // namespace ui

// The feedback form: an e-mail field, a feedback text view and a send button. The starting texts come
// from the interface description and count as prompts, not input: each is cleared when editing begins,
// and a feedback text that is still its prompt (or empty) is refused with a warning banner.
class DirectFeedbackViewController : public ui::ViewController,
                                     public ui::TextViewDelegate,
                                     public ui::TextFieldDelegate {
public:
    static constexpr const char* emailPrompt = "Email";
    static constexpr const char* feedbackPrompt = "Enter your feedback here.";

    DirectFeedbackViewController();
    std::string className() const override { return "DirectFeedbackViewController"; }

    ui::Outlet<kits::AnimatableTextField> emailField;
    ui::Outlet<ui::TextView> descriptionField;
    ui::Outlet<kits::AnimatableButton> sendFeedbackButton;

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    // A touch outside the controls puts the keyboard away.
    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;

    virtual void setupLayout();
    void sendFeedbackTapped(const std::shared_ptr<ui::Responder>& sender);

    static void registerClass(ui::ClassRegistry& registry);

private:
    NotificationHelper notifier;
    std::shared_ptr<FeedbackHelper> feedbackHelper;
};
