/*
 * Lays out a dialog's root view. create adds the overlay and then the container as subviews.
 * layoutSubviews stretches the overlay over the bounds and places the container at containerFrame
 * with the current pan offset, which setPanOffset stores before asking for a new layout.
 */
#include "platform/kits/PopupDialogView.h"

#include "platform/kits/PopupDialogContainerView.h"
#include "platform/kits/PopupDialogOverlayView.h"

#include <algorithm>
#include <cmath>

namespace kits {

std::shared_ptr<PopupDialogView> PopupDialogView::create(double preferredWidth)
{
    auto view = std::make_shared<PopupDialogView>(preferredWidth);
    view->addSubview(view->overlay_);
    view->addSubview(view->container_);
    return view;
}

// A width that is not finite, or is not above zero, falls back to 340.
PopupDialogView::PopupDialogView(double preferredWidth)
    : preferredWidth_(std::isfinite(preferredWidth) && preferredWidth > 0 ? preferredWidth : 340),
      overlay_(PopupDialogOverlayView::create()), container_(PopupDialogContainerView::create())
{
}

graphics::Rect PopupDialogView::containerFrame(double offset) const
{
    const auto area = bounds();
    double width = preferredWidth_;
    if (area.width() > 0) {
        // On a 375-point-wide screen a 340 width stays 340 (375 - 20 = 355 is larger), and x
        // becomes (375 - 340) / 2 = 17.5. Zero-sized bounds leave the preferred width and height
        // uncapped.
        width = std::min(width, std::max(0.0, area.width() - 2 * margin));
    }
    double height = container_->heightForWidth(width);
    if (area.height() > 0) {
        height = std::min(height, std::max(0.0, area.height() - 2 * margin));
    }
    return {(area.width() - width) / 2, (area.height() - height) / 2 + offset, width, height};
}

void PopupDialogView::setPanOffset(double offset)
{
    panOffset_ = offset;
    setNeedsLayout();
}

void PopupDialogView::layoutSubviews()
{
    overlay_->setFrame(bounds());
    container_->setFrame(containerFrame(panOffset_));
}

} // namespace kits
