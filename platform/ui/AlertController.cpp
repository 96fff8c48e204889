/*
 * Builds and lays out an alert or an action sheet, and turns a tap on one of its actions into
 * dismissal followed by the action's handler. loadView makes a full-screen dimming root holding a
 * box with title and message labels, then rebuildButtons puts one button per action into the box.
 * layoutAlert, called by the root's layoutSubviews and by every rebuild, stacks text and buttons
 * top to bottom and sizes the box to them. Buttons and tapAction both go through tap, whose
 * closing_ flag lets only the first tap through.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenProfile.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

namespace {

// Alert box width in points; sheets use the root's width less the margins instead.
constexpr double alertWidth = 270;
constexpr double sheetMargin = 8;
constexpr double textInset = 16;
// Space above and below the text block, present only when there is a title or a message.
constexpr double textMargin = 20;
constexpr double buttonHeight = 44;
const graphics::Color dimmingColor = graphics::Color::rgb(0, 0, 0, 0.4);
const graphics::Color boxColor = graphics::Color::white(0.97);
const graphics::Color destructiveColor = graphics::Color::rgb(1, 0.23, 0.19);

} // namespace

// The alert's root view: a dimming layer over the whole window with the box placed on it.
class AlertController::AlertView : public View {
public:
    // The view holds its controller weakly; once the controller is gone, layout does nothing.
    explicit AlertView(std::weak_ptr<AlertController> owner) : owner_(std::move(owner)) {}
    std::string className() const override { return "AlertView"; }

protected:
    void layoutSubviews() override
    {
        if (auto owner = owner_.lock()) {
            // Any relayout of the root, such as a new size, places the box again.
            owner->layoutAlert();
        }
    }

private:
    std::weak_ptr<AlertController> owner_;
};

std::shared_ptr<AlertController> AlertController::create(std::optional<std::string> title,
                                                         std::optional<std::string> message,
                                                         AlertControllerStyle preferredStyle)
{
    return std::make_shared<AlertController>(std::move(title), std::move(message), preferredStyle);
}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle preferredStyle)
    : title_(std::move(title)), message_(std::move(message)), preferredStyle_(preferredStyle)
{
    // Over full screen, so the presenter stays drawn under the dimming layer.
    setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action)
{
    if (!action) {
        return;
    }
    // A second cancel action throws before anything is appended, leaving the alert as it was.
    if (action->style() == AlertActionStyle::cancel &&
        std::any_of(actions_.begin(), actions_.end(),
                    [](const auto& existing) { return existing->style() == AlertActionStyle::cancel; })) {
        throw std::logic_error("an alert can have only one cancel action (adding \"" + action->title() +
                               "\")");
    }
    actions_.push_back(std::move(action));
    // Before the view loads nothing needs doing: loadView builds buttons for all actions then.
    if (isViewLoaded()) {
        rebuildButtons();
    }
}

std::vector<std::string> AlertController::actionTitles() const
{
    std::vector<std::string> titles;
    for (const auto& action : actions_) {
        titles.push_back(action->title());
    }
    return titles;
}

foundation::Status AlertController::tapAction(const std::string& title)
{
    for (const auto& action : actions_) {
        // With duplicate titles the first enabled match is tapped; disabled ones are passed over.
        if (action->title() == title && action->isEnabled()) {
            return tap(action);
        }
    }
    std::string titles;
    for (const auto& existing : actionTitles()) {
        // Lists the titles quoted, as "OK", "Cancel", for the failure message.
        titles += (titles.empty() ? "\"" : ", \"") + existing + "\"";
    }
    return foundation::Status::failure("alert \"" + this->title() + "\" has no enabled action \"" + title +
                                       "\" (actions: " + (titles.empty() ? "none" : titles) + ")");
}

foundation::Status AlertController::tap(const std::shared_ptr<AlertAction>& action)
{
    if (closing_) {
        return foundation::Status::failure("alert \"" + title() + "\" is already closing");
    }
    if (!presentingViewController()) {
        return foundation::Status::failure("alert \"" + title() + "\" is not on screen");
    }
    // Set before dismissing, so every later tap, on screen or scripted, fails with the message
    // above.
    closing_ = true;
    // The handler runs in the dismissal's completion, after the alert has gone; the lambda's
    // shared_ptr keeps the action alive until then.
    dismiss(true, [action] {
        if (action->handler()) {
            action->handler()(*action);
        }
    });
    return foundation::succeeded();
}

void AlertController::loadView()
{
    // shared_from_this needs the controller already owned by a shared_ptr, as create makes it.
    auto root = std::make_shared<AlertView>(std::static_pointer_cast<AlertController>(shared_from_this()));
    root->setFrame(ScreenProfile::current().bounds());
    root->setBackgroundColor(dimmingColor);
    root->setIdentifier("alertOverlay");

    box_ = View::create();
    box_->setIdentifier("alert");
    box_->setBackgroundColor(boxColor);
    box_->setCornerRadius(14);
    // Clipping keeps the buttons' corners inside the rounded box.
    box_->setClipsToBounds(true);
    root->addSubview(box_);

    titleLabel_ = Label::create();
    titleLabel_->setFont(graphics::Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(graphics::TextAlignment::center);
    // Zero lines lets the text wrap to any height; layoutAlert measures it at the text width.
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    box_->addSubview(titleLabel_);

    messageLabel_ = Label::create();
    messageLabel_->setFont(graphics::Font::systemFont(13));
    messageLabel_->setTextAlignment(graphics::TextAlignment::center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message_);
    box_->addSubview(messageLabel_);

    setView(root);
    // Must follow the box's creation, since the buttons are added to box_.
    rebuildButtons();
}

// The alert fades in and out over its presenter.
void AlertController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto root = view();
    if (!animated) {
        // Without animation the root is set fully opaque, so an earlier fade cannot leave it
        // transparent.
        root->setAlpha(1);
        return;
    }
    root->setAlpha(0);
    View::animate(presentationDuration, [&] { root->setAlpha(1); });
}

void AlertController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (animated) {
        // Without animation the alpha is left alone; only an animated dismissal fades out.
        auto root = view();
        View::animate(presentationDuration, [&] { root->setAlpha(0); });
    }
}

void AlertController::rebuildButtons()
{
    // Old buttons leave the box first, so rebuilding after addAction does not leave duplicates.
    for (const auto& button : buttons_) {
        button->removeFromSuperview();
    }
    buttons_.clear();
    // The target holds controller and action weakly, so a button keeps neither alive; a tap after
    // either is gone does nothing.
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(shared_from_this());
    for (const auto& action : actions_) {
        auto button = Button::create(ButtonType::system);
        button->setTitle(action->title(), ControlState::normal);
        button->setIdentifier("alert." + action->title());
        // The enabled state is copied when the buttons are built, while tapAction reads the
        // action's flag at tap time.
        button->setEnabled(action->isEnabled());
        if (action->style() == AlertActionStyle::cancel) {
            button->setTitleFont(graphics::Font::boldSystemFont(17));
        } else {
            button->setTitleFont(graphics::Font::systemFont(17));
        }
        if (action->style() == AlertActionStyle::destructive) {
            button->setTitleColor(destructiveColor, ControlState::normal);
        }
        std::weak_ptr<AlertAction> weakAction = action;
        button->addTarget(
            [weakSelf, weakAction](Control&) {
                auto self = weakSelf.lock();
                auto tapped = weakAction.lock();
                if (self && tapped) {
                    (void)self->tap(tapped);
                }
            },
            ControlEvent::touchUpInside);
        box_->addSubview(button);
        buttons_.push_back(std::move(button));
    }
    layoutAlert();
}

void AlertController::layoutAlert()
{
    auto root = viewIfLoaded();
    // Before loadView there is nothing to place.
    if (!root || !box_) {
        return;
    }
    const auto bounds = root->bounds();
    const bool sheet = preferredStyle_ == AlertControllerStyle::actionSheet;
    // On a 390-point screen a sheet is 374 wide with 342 for text; an alert is 270 with 238.
    const double width = sheet ? std::max(0.0, bounds.width() - 2 * sheetMargin) : alertWidth;
    const double textWidth = std::max(0.0, width - 2 * textInset);

    double y = 0;
    const bool hasTitle = title_ && !title_->empty();
    const bool hasMessage = message_ && !message_->empty();
    if (hasTitle || hasMessage) {
        y += textMargin;
    }
    titleLabel_->setHidden(!hasTitle);
    if (hasTitle) {
        const double height = titleLabel_->intrinsicContentSizeForWidth(textWidth).height;
        titleLabel_->setFrame({textInset, y, textWidth, height});
        y += height;
    }
    messageLabel_->setHidden(!hasMessage);
    if (hasMessage) {
        // Four points between title and message, only when both are shown.
        y += hasTitle ? 4 : 0;
        const double height = messageLabel_->intrinsicContentSizeForWidth(textWidth).height;
        messageLabel_->setFrame({textInset, y, textWidth, height});
        y += height;
    }
    if (hasTitle || hasMessage) {
        y += textMargin;
    }
    // An alert with exactly two buttons sets them side by side; any other count, and every sheet,
    // stacks them.
    if (!sheet && buttons_.size() == 2) {
        for (std::size_t i = 0; i < 2; ++i) {
            // At width 270 the two buttons are each 135 wide, at x 0 and 135.
            buttons_[i]->setFrame({i * width / 2, y, width / 2, buttonHeight});
        }
        y += buttonHeight;
    } else {
        for (const auto& button : buttons_) {
            button->setFrame({0, y, width, buttonHeight});
            y += buttonHeight;
        }
    }

    if (sheet) {
        // On a phone the sheet sits 34 points further up; on a tablet it keeps only the margin.
        const double bottomInset = ScreenProfile::current().isTablet ? 0 : 34;
        // The box is as tall as its content; on an 844-point phone with y = 150 its top is at 844
        // - 150 - 8 - 34 = 652.
        box_->setFrame({sheetMargin, bounds.height() - y - sheetMargin - bottomInset, width, y});
    } else {
        // The alert box is centred both ways on the dimming layer.
        box_->setFrame({(bounds.width() - width) / 2, (bounds.height() - y) / 2, width, y});
    }
}

} // namespace ui
