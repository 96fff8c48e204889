/*
 * Lays out the dialog's card. setContentView and setButtons swap subviews of the inner card and
 * request layout. heightForWidth adds the content height to the button block so the card can be
 * sized, and layoutSubviews places the content from the top and the buttons under it, stacked or
 * in equal-width columns. The shared appearance is applied at construction, and the dialog applies
 * it again when shown.
 */
#include "platform/kits/PopupDialogContainerView.h"

#include "platform/kits/PopupDialogButton.h"
#include "platform/kits/PopupDialogDefaultView.h"

#include <algorithm>

namespace kits {

PopupDialogContainerView::Appearance& PopupDialogContainerView::appearance()
{
    // A function-local static, so there is one instance per process, created on first use.
    static Appearance shared;
    return shared;
}

std::shared_ptr<PopupDialogContainerView> PopupDialogContainerView::create()
{
    auto view = std::make_shared<PopupDialogContainerView>();
    // The card is attached only once the view is owned by a shared_ptr.
    view->addSubview(view->card_);
    return view;
}

PopupDialogContainerView::PopupDialogContainerView() : card_(ui::View::create())
{
    card_->setClipsToBounds(true);
    applyAppearance(appearance());
}

void PopupDialogContainerView::setContentView(std::shared_ptr<ui::View> content)
{
    if (content_) {
        content_->removeFromSuperview();
    }
    content_ = std::move(content);
    // Remembers the content's height as it is at the moment it is set; contentHeight uses it for
    // hosted content.
    hostedHeight_ = content_ ? content_->frame().height() : 0;
    if (content_) {
        // Inserting at index 0 keeps the content beneath the buttons on the card.
        card_->insertSubview(content_, 0);
    }
    setNeedsLayout();
}

void PopupDialogContainerView::setButtons(std::vector<std::shared_ptr<PopupDialogButton>> buttons,
                                          LayoutAxis axis)
{
    for (const auto& button : buttons_) {
        button->removeFromSuperview();
    }
    buttons_ = std::move(buttons);
    axis_ = axis;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // In a row every button after the first shows its leading separator; in a stack none do.
        buttons_[i]->setShowsLeadingSeparator(axis_ == LayoutAxis::horizontal && i > 0);
        card_->addSubview(buttons_[i]);
    }
    setNeedsLayout();
}

void PopupDialogContainerView::applyAppearance(const Appearance& look)
{
    card_->setBackgroundColor(look.backgroundColor);
    card_->setCornerRadius(look.cornerRadius);
    setCornerRadius(look.cornerRadius); // the shadow follows the card's rounded shape
    setShadowColor(look.shadowColor);
    setShadowOpacity(look.shadowEnabled ? enabledShadowOpacity : 0);
    setShadowRadius(enabledShadowRadius);
    setShadowOffset({0, 0});
}

double PopupDialogContainerView::contentHeight(double width) const
{
    if (!content_) {
        return 0;
    }
    // Default content is measured for the given width. Other content uses its remembered height if
    // positive, or else asks for its intrinsic height, floored at zero.
    if (auto defaultView = std::dynamic_pointer_cast<PopupDialogDefaultView>(content_)) {
        return defaultView->heightForWidth(width);
    }
    // A hosted screen keeps the height its interface gave it, or asks its content.
    if (hostedHeight_ > 0) {
        return hostedHeight_;
    }
    return std::max(0.0, content_->intrinsicContentSizeForWidth(width).height);
}

double PopupDialogContainerView::buttonsHeight() const
{
    double height = 0;
    // A stack sums the heights and a row takes the tallest: buttons of 45 and 60 give 105 stacked
    // and 60 in a row. No buttons give 0.
    for (const auto& button : buttons_) {
        height = axis_ == LayoutAxis::vertical ? height + button->buttonHeight()
                                               : std::max(height, button->buttonHeight());
    }
    return height;
}

double PopupDialogContainerView::heightForWidth(double width) const
{
    return contentHeight(width) + buttonsHeight();
}

void PopupDialogContainerView::layoutSubviews()
{
    const auto area = bounds();
    card_->setFrame(area);
    const double width = area.width();
    // The content shrinks to the room left above the buttons and is never negative. Bounds 200
    // high with buttons of 90 and content wanting 150 give content 110.
    const double content = std::min(contentHeight(width), std::max(0.0, area.height() - buttonsHeight()));
    if (content_) {
        content_->setFrame({0, 0, width, content});
    }
    double y = content;
    if (axis_ == LayoutAxis::vertical) {
        for (const auto& button : buttons_) {
            button->setFrame({0, y, width, button->buttonHeight()});
            y += button->buttonHeight();
        }
    } else if (!buttons_.empty()) {
        // A row splits the width evenly, with every button as tall as the tallest. At 300 wide
        // with 3 buttons, each is 100 wide at x 0, 100 and 200.
        const double each = width / static_cast<double>(buttons_.size());
        const double height = buttonsHeight();
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            buttons_[i]->setFrame({each * static_cast<double>(i), y, each, height});
        }
    }
}

} // namespace kits
