/*
 * Implements the dialog button. The constructor fixes the height and action; build adds two
 * separators and a touch-up-inside target that calls the dialog's tap handler when one is set, or
 * otherwise runs the action itself. applyAppearance copies the kind's current appearance onto the
 * button and its separators. build must run before applyAppearance, setShowsLeadingSeparator or
 * layout, because it creates the separators those use.
 */
#include "platform/kits/PopupDialogButton.h"

namespace kits {

// A height of zero or less becomes defaultHeight, so -1 gives 45.
PopupDialogButton::PopupDialogButton(std::string title, double height, bool dismissOnTap, Action action)
    : ui::Button(ui::ButtonType::custom), buttonHeight_(height > 0 ? height : defaultHeight),
      dismissOnTap_(dismissOnTap), action_(std::move(action))
{
    setTitle(std::move(title), ui::ControlState::normal);
}

void PopupDialogButton::build()
{
    topSeparator_ = ui::View::create();
    leadingSeparator_ = ui::View::create();
    leadingSeparator_->setHidden(true);
    for (const auto& line : {topSeparator_, leadingSeparator_}) {
        // The separators ignore touches so taps on them still reach the button.
        line->setUserInteractionEnabled(false);
        addSubview(line);
    }
    addTarget(
        [](ui::Control& sender) {
            auto& button = static_cast<PopupDialogButton&>(sender);
            if (button.tapHandler_) {
                // The handler is copied before the call so it survives if the call replaces
                // tapHandler_.
                auto handler = button.tapHandler_;
                handler(button);
            } else {
                button.performAction();
            }
        },
        ui::ControlEvent::touchUpInside);
    applyAppearance();
}

void PopupDialogButton::performAction() const
{
    if (action_) {
        auto action = action_;
        action();
    }
}

void PopupDialogButton::applyAppearance()
{
    const Appearance look = kindAppearance();
    setTitleFont(look.titleFont);
    setTitleColor(look.titleColor, ui::ControlState::normal);
    setBackgroundColor(look.buttonColor);
    topSeparator_->setBackgroundColor(look.separatorColor);
    leadingSeparator_->setBackgroundColor(look.separatorColor);
    setShadowColor(look.layer.shadowColor);
    setShadowOffset(look.layer.shadowOffset);
    setShadowRadius(look.layer.shadowRadius);
    setShadowOpacity(look.layer.shadowOpacity);
}

void PopupDialogButton::setShowsLeadingSeparator(bool shows)
{
    leadingSeparator_->setHidden(!shows);
}

void PopupDialogButton::layoutSubviews()
{
    ui::Button::layoutSubviews();
    const auto area = bounds();
    // The top line spans the full width at the top edge. The leading line runs the full height at
    // the left edge and stays hidden unless setShowsLeadingSeparator turns it on.
    topSeparator_->setFrame({0, 0, area.width(), separatorThickness});
    leadingSeparator_->setFrame({0, 0, separatorThickness, area.height()});
}

} // namespace kits
