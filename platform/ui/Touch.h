#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

enum class TouchPhase { began, moved, stationary, ended, cancelled };

// One finger on the screen. Locations are kept in window coordinates and converted on request, so a
// touch stays meaningful while the views under it move.
class Touch {
public:
    Touch(std::weak_ptr<Window> window, std::weak_ptr<View> view, graphics::Point locationInWindow,
          double timestamp);

    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }

    // The location in `view`'s coordinates; in window coordinates when `view` is null.
    graphics::Point locationInView(const View* view) const;
    graphics::Point previousLocationInView(const View* view) const;
    graphics::Point locationInWindow() const { return location_; }

    // Moves the touch on; only the window that delivers it calls this.
    void update(TouchPhase phase, graphics::Point locationInWindow, double timestamp);

private:
    std::weak_ptr<Window> window_;
    std::weak_ptr<View> view_;
    graphics::Point location_;
    graphics::Point previousLocation_;
    double timestamp_;
    TouchPhase phase_ = TouchPhase::began;
    int tapCount_ = 1;
};

using Touches = std::vector<std::shared_ptr<Touch>>;

// The event that carries a set of touches to responders.
struct Event {
    double timestamp = 0;
    Touches allTouches;
};

} // namespace ui
