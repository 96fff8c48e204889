/*
 * Keeps one finger's current and previous location in window coordinates, with its phase and
 * timestamp. A location is converted only when asked, through View::convertPointFromView with no
 * source view, which reads the point as relative to that view's root. update moves the current
 * location into the previous one before storing the new values.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

Touch::Touch(std::weak_ptr<Window> window, std::weak_ptr<View> view, graphics::Point locationInWindow,
             double timestamp)
    : window_(std::move(window)), view_(std::move(view)), location_(locationInWindow),
      previousLocation_(locationInWindow), timestamp_(timestamp)
{
}

namespace {

graphics::Point fromWindow(graphics::Point point, const View* view)
{
    return view ? view->convertPointFromView(point, nullptr) : point;
}

} // namespace

graphics::Point Touch::locationInView(const View* view) const
{
    return fromWindow(location_, view);
}

graphics::Point Touch::previousLocationInView(const View* view) const
{
    return fromWindow(previousLocation_, view);
}

void Touch::update(TouchPhase phase, graphics::Point locationInWindow, double timestamp)
{
    // Must come before location_ is overwritten, or both would hold the new point.
    previousLocation_ = location_;
    location_ = locationInWindow;
    phase_ = phase;
    timestamp_ = timestamp;
}

} // namespace ui
