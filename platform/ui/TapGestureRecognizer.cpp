/*
 * Recognizes a tap by remembering where the first touch went down and failing once it moves more
 * than `allowableMovement` from there; lifting while still possible ends the gesture.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace ui {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    return std::make_shared<TapGestureRecognizer>(std::move(action));
}

void TapGestureRecognizer::touchesBegan(const Touches& touches, const Event& event)
{
    GestureRecognizer::touchesBegan(touches, event);
    if (!touches.empty()) {
        start_ = touches.front()->locationInWindow();
    }
}

void TapGestureRecognizer::touchesMoved(const Touches& touches, const Event&)
{
    if (state() != GestureState::possible || touches.empty()) {
        return;
    }
    const auto p = touches.front()->locationInWindow();
    // Straight-line distance in window points: a move of 6 across and 8 down is exactly 10 and
    // still passes, while 11 fails.
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) {
        setState(GestureState::failed);
    }
}

void TapGestureRecognizer::touchesEnded(const Touches& touches, const Event& event)
{
    // The last position is checked first, so a finger lifted far from where it went down fails
    // instead of ending.
    touchesMoved(touches, event);
    if (state() == GestureState::possible) {
        setState(GestureState::ended);
    }
}

} // namespace ui
