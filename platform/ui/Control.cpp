/*
 * Implements a control's state bits, its target list and touch tracking. `touchesBegan` starts
 * tracking and highlights the control, and `touchesMoved` keeps the highlight in step with whether
 * the first touch lies within the slop-enlarged bounds. `touchesEnded` or `touchesCancelled` then
 * stop tracking and send the matching event. Each state setter ignores unchanged values and calls
 * `stateDidChange` once. Targets form an ordered list of event–action pairs that `sendActions`
 * runs from a copy.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace ui {

namespace {

// A finger may stray this far outside a control and still count as inside, as on the platform.
constexpr double trackingSlop = 70;

} // namespace

void Control::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        // These are cleared directly rather than through `setHighlighted`, so `stateDidChange`
        // fires once for the whole change. A touch in progress then ends with no action, since the
        // end and cancel handlers return when not tracking.
        tracking_ = false;
        highlighted_ = false;
    }
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_) {
        return;
    }
    highlighted_ = highlighted;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    stateDidChange();
}

ControlState Control::state() const
{
    // Bits are ORed, so a disabled, selected control yields 2 | 4 = 6.
    unsigned bits = 0;
    if (highlighted_) {
        bits |= static_cast<unsigned>(ControlState::highlighted);
    }
    if (!enabled_) {
        bits |= static_cast<unsigned>(ControlState::disabled);
    }
    if (selected_) {
        bits |= static_cast<unsigned>(ControlState::selected);
    }
    return static_cast<ControlState>(bits);
}

void Control::addTarget(Action action, ControlEvent event)
{
    // An empty function is dropped, so `sendActions` never calls one.
    if (action) {
        targets_.emplace_back(event, std::move(action));
    }
}

void Control::removeAllTargets(ControlEvent event)
{
    // Removes every action registered for `event`, whatever its position in the list.
    std::erase_if(targets_, [event](const auto& target) { return target.first == event; });
}

bool Control::hasTargets(ControlEvent event) const
{
    return std::any_of(targets_.begin(), targets_.end(),
                       [event](const auto& target) { return target.first == event; });
}

void Control::sendActions(ControlEvent event)
{
    // Copy, and keep the control alive: an action may remove it or add targets.
    auto self = weak_from_this().lock();
    // Iterating a copy means targets added or removed during an action take effect from the next
    // send on.
    auto targets = targets_;
    for (const auto& [targetEvent, action] : targets) {
        if (targetEvent == event) {
            action(*this);
        }
    }
}

bool Control::touchIsInside(const Touches& touches) const
{
    if (touches.empty()) {
        return false;
    }
    // Only the first touch decides, converted into this control's coordinates.
    const auto p = touches.front()->locationInView(this);
    // A negative inset grows the bounds by 70 on each side: a 100x40 control accepts x from -70 to
    // 170 and y from -70 to 110.
    return bounds().insetBy(-trackingSlop, -trackingSlop).contains(p);
}

void Control::touchesBegan(const Touches&, const Event&)
{
    // No tracking starts, so the later move, end and cancel calls for this touch do nothing
    // either.
    if (!enabled_) {
        return;
    }
    tracking_ = true;
    setHighlighted(true);
    sendActions(ControlEvent::touchDown);
}

void Control::touchesMoved(const Touches& touches, const Event&)
{
    if (tracking_) {
        setHighlighted(touchIsInside(touches));
    }
}

void Control::touchesEnded(const Touches& touches, const Event&)
{
    if (!tracking_) {
        return;
    }
    tracking_ = false;
    setHighlighted(false);
    // The highlight is already off when the action runs.
    sendActions(touchIsInside(touches) ? ControlEvent::touchUpInside : ControlEvent::touchUpOutside);
}

void Control::touchesCancelled(const Touches&, const Event&)
{
    if (!tracking_) {
        return;
    }
    tracking_ = false;
    setHighlighted(false);
    sendActions(ControlEvent::touchCancel);
}

} // namespace ui
