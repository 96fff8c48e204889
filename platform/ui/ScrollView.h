#pragma once

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
};

/*
 * A view whose content is larger than itself: the content offset is the bounds origin, and subviews are
 * placed in content coordinates. It owns a pan recognizer that subclasses (the paging collection view)
 * use to drag the content; the base only keeps offset, size and paging settings and tells its delegate
 * when the offset moves.
 */
class ScrollView : public View {
public:
    static std::shared_ptr<ScrollView> create(graphics::Rect frame = {});
    explicit ScrollView(graphics::Rect frame = {});
    std::string className() const override { return "ScrollView"; }

    graphics::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(graphics::Point offset);
    graphics::Size contentSize() const { return contentSize_; }
    void setContentSize(graphics::Size size);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // The largest offset that still shows content (never below zero).
    graphics::Point maximumContentOffset() const;

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer();

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

protected:
    void didMoveToSuperview() override;

private:
    graphics::Size contentSize_;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
};

} // namespace ui
