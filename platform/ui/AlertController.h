#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Button;
class Label;

// The platform's numbering: an action sheet is 0, an alert 1.
enum class AlertControllerStyle { actionSheet = 0, alert = 1 };

/*
 * A modal question with a title, a message and buttons (actions). It is presented like any screen and
 * covers its presenter without hiding it. Tapping an action, on screen or through `tapAction`, closes
 * the alert and runs the action's handler once the alert has gone, so the handler may present the next
 * screen; from the first tap on, the alert takes no further taps, so exactly one handler runs.
 */
class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> create(std::optional<std::string> title,
                                                   std::optional<std::string> message,
                                                   AlertControllerStyle preferredStyle);
    AlertController(std::optional<std::string> title, std::optional<std::string> message,
                    AlertControllerStyle preferredStyle);

    std::string title() const override { return title_.value_or(std::string()); }
    const std::optional<std::string>& titleText() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return preferredStyle_; }

    // A second cancel action is a programmer mistake (std::logic_error), as on the platform.
    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::vector<std::string> actionTitles() const;

    // Taps the enabled action with this title, as a user would. Fails when there is none, when the alert
    // is not presented, or when it is already closing.
    foundation::Status tapAction(const std::string& title);
    bool isClosing() const { return closing_; }

    // The buttons on screen, in the order of the actions (for renderers and scripts).
    const std::vector<std::shared_ptr<Button>>& actionButtons() const { return buttons_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    class AlertView;

    foundation::Status tap(const std::shared_ptr<AlertAction>& action);
    void rebuildButtons();
    void layoutAlert();

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    AlertControllerStyle preferredStyle_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    bool closing_ = false;

    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

} // namespace ui
