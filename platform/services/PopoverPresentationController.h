#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>

namespace ui {
class View;
}

namespace services {

// Where a sheet shown as a popover (on a tablet) points: its source view, and a rectangle in that
// view (its bounds when none is set).
class PopoverPresentationController {
public:
    std::shared_ptr<ui::View> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const std::shared_ptr<ui::View>& view) { sourceView_ = view; }
    std::optional<graphics::Rect> sourceRect() const { return sourceRect_; }
    void setSourceRect(std::optional<graphics::Rect> rect) { sourceRect_ = rect; }

private:
    std::weak_ptr<ui::View> sourceView_;
    std::optional<graphics::Rect> sourceRect_;
};

} // namespace services
