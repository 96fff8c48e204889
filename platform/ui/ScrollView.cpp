#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace ui {

std::shared_ptr<ScrollView> ScrollView::create(graphics::Rect frame)
{
    return std::make_shared<ScrollView>(frame);
}

ScrollView::ScrollView(graphics::Rect frame) : View(frame)
{
    setClipsToBounds(true);
}

const std::shared_ptr<PanGestureRecognizer>& ScrollView::panGestureRecognizer()
{
    // Made on first use: the recognizer needs the view's shared pointer, which a constructor lacks.
    if (!pan_) {
        pan_ = PanGestureRecognizer::create();
        pan_->setEnabled(scrollEnabled_);
        addGestureRecognizer(pan_);
    }
    return pan_;
}

void ScrollView::didMoveToSuperview()
{
    panGestureRecognizer();
}

void ScrollView::setContentOffset(graphics::Point offset)
{
    const auto b = bounds();
    if (offset == b.origin) {
        return;
    }
    setBounds({offset, b.size});
    // Content that tiles itself (a collection view) lays out again for what is now visible.
    setNeedsLayout();
    if (auto d = delegate()) {
        d->scrollViewDidScroll(*this);
    }
}

void ScrollView::setContentSize(graphics::Size size)
{
    if (size == contentSize_) {
        return;
    }
    contentSize_ = size;
    setNeedsLayout();
}

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    if (pan_) {
        pan_->setEnabled(enabled);
    }
}

graphics::Point ScrollView::maximumContentOffset() const
{
    const auto b = bounds();
    return {std::max(0.0, contentSize_.width - b.width()), std::max(0.0, contentSize_.height - b.height())};
}

} // namespace ui
