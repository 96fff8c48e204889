#pragma once

#include "platform/ui/Outlet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class ClassRegistry;
class Label;
} // namespace ui

// The small entry screen that the feedback popup hosts: one text field that starts with a prompt text
// (cleared when editing begins) and two labels, all laid out by its interface description. A tap
// anywhere on it, or Return, puts the keyboard away.
class FeedbackViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* defaultNibName = "FeedbackViewController";
    // The field's starting text (its text, not a placeholder); the popup refuses to send it.
    static constexpr const char* startingText = "Tap To Enter Feedback Message...";

    explicit FeedbackViewController(std::string nib = defaultNibName);
    std::string className() const override { return "FeedbackViewController"; }

    ui::Outlet<ui::TextField> feedbackTextField;
    ui::Outlet<ui::Label> titleLabel;
    ui::Outlet<ui::Label> messageLabel;

    void viewDidLoad() override;
    // The tap recognizer's action.
    void endEditing();
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    static void registerClass(ui::ClassRegistry& registry);
};
