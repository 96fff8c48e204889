/*
 * Holds the state, targets and touches that concrete recognizers share. Subclasses drive it by
 * calling setState from their touch callbacks. Each move to began, changed, ended or cancelled
 * runs every target in the order it was added. The touches given at touchesBegan are kept for
 * locationInView until the next touchesBegan replaces them.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action)
{
    // An empty action is dropped here and in addTarget, so setState can call every stored action
    // without checking it.
    if (action) {
        actions_.push_back(std::move(action));
    }
}

void GestureRecognizer::addTarget(Action action)
{
    if (action) {
        actions_.push_back(std::move(action));
    }
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    // Disabling in the middle of a gesture moves it to cancelled, and that runs the actions, so
    // targets still see the gesture end.
    if (!enabled && isRecognizing()) {
        setState(GestureState::cancelled);
    }
}

bool GestureRecognizer::isRecognizing() const
{
    return state_ == GestureState::began || state_ == GestureState::changed;
}

graphics::Point GestureRecognizer::locationInView(const View* view) const
{
    if (touches_.empty()) {
        return {};
    }
    // Averages the kept touches in the given view's coordinates: touches at (0, 0) and (10, 4)
    // give (5, 2).
    graphics::Point sum{0, 0};
    for (const auto& touch : touches_) {
        const auto p = touch->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    const double n = static_cast<double>(touches_.size());
    return {sum.x / n, sum.y / n};
}

void GestureRecognizer::touchesBegan(const Touches& touches, const Event&)
{
    // Replaces the kept touches instead of adding to them.
    touches_ = touches;
}

void GestureRecognizer::touchesMoved(const Touches&, const Event&) {}

void GestureRecognizer::touchesEnded(const Touches&, const Event&) {}

void GestureRecognizer::touchesCancelled(const Touches&, const Event&)
{
    if (isRecognizing()) {
        setState(GestureState::cancelled);
    } else if (state_ == GestureState::possible) {
        setState(GestureState::failed);
    }
}

void GestureRecognizer::reset()
{
    // Only the state goes back; the kept touches stay readable after reset.
    state_ = GestureState::possible;
}

void GestureRecognizer::setState(GestureState state)
{
    state_ = state;
    // possible and failed are silent states; every other state reports to the targets.
    if (state == GestureState::possible || state == GestureState::failed) {
        return;
    }
    // Copy: an action may add targets.
    auto actions = actions_;
    for (const auto& action : actions) {
        action(*this);
    }
}

} // namespace ui
