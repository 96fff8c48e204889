/*
 * Turns a single touch stream into a pan with a threshold. Nothing starts until the first touch
 * moves `hysteresis` away from where it went down. Translation is then measured from an origin,
 * which `setTranslation` can rebase. Each touch event appends a window-coordinate sample to
 * `samples_`, and `record` trims it to about the last `velocityWindow` seconds. Velocity is the
 * average movement across that window. All view arguments are ignored, so every value is in window
 * coordinates.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

namespace ui {

namespace {

// Velocity looks at this much of the recent movement.
constexpr double velocityWindow = 0.1;

} // namespace

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(Action action)
{
    return std::make_shared<PanGestureRecognizer>(std::move(action));
}

graphics::Point PanGestureRecognizer::translationInView(const View*) const
{
    return translation_;
}

void PanGestureRecognizer::setTranslation(graphics::Point translation, const View*)
{
    // Rebasing the origin keeps later moves relative. At (150, 200), setting (0, 0) makes (150,
    // 200) the origin, so a further 10 points right reads as (10, 0).
    translation_ = translation;
    if (!samples_.empty()) {
        const auto now = samples_.back().location;
        origin_ = {now.x - translation.x, now.y - translation.y};
    }
}

graphics::Point PanGestureRecognizer::velocityInView(const View*) const
{
    // Fewer than two samples, or no elapsed time, gives zero velocity.
    if (samples_.size() < 2) {
        return {0, 0};
    }
    const auto& first = samples_.front();
    const auto& last = samples_.back();
    const double dt = last.time - first.time;
    if (dt <= 0) {
        return {0, 0};
    }
    // Average over the window. For example 30 points across 0.1 seconds gives 300 points per
    // second.
    return {(last.location.x - first.location.x) / dt, (last.location.y - first.location.y) / dt};
}

void PanGestureRecognizer::record(const Touch& touch)
{
    samples_.push_back({touch.locationInWindow(), touch.timestamp()});
    // The tolerance keeps a sample exactly one window old despite rounding of the clock.
    while (samples_.size() > 2 && samples_.back().time - samples_.front().time > velocityWindow + 1e-9) {
        samples_.pop_front();
    }
}

void PanGestureRecognizer::touchesBegan(const Touches& touches, const Event& event)
{
    GestureRecognizer::touchesBegan(touches, event);
    // Samples from an earlier gesture must not feed this one's velocity.
    samples_.clear();
    if (!touches.empty()) {
        down_ = touches.front()->locationInWindow();
        record(*touches.front());
    }
}

void PanGestureRecognizer::touchesMoved(const Touches& touches, const Event&)
{
    if (touches.empty()) {
        return;
    }
    const auto& touch = *touches.front();
    record(touch);
    const auto p = touch.locationInWindow();
    if (state() == GestureState::possible) {
        if (std::hypot(p.x - down_.x, p.y - down_.y) < hysteresis) {
            return;
        }
        // The origin is the down point, so the pan does not jump when it begins. For example, down
        // at (100, 100) with the threshold crossed at (112, 100) gives translation (12, 0).
        origin_ = down_;
        translation_ = {p.x - origin_.x, p.y - origin_.y};
        setState(GestureState::began);
        return;
    }
    if (isRecognizing()) {
        translation_ = {p.x - origin_.x, p.y - origin_.y};
        setState(GestureState::changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& touches, const Event& event)
{
    if (!touches.empty() && isRecognizing()) {
        const auto& touch = *touches.front();
        const auto p = touch.locationInWindow();
        // A final position not yet seen is sent through `touchesMoved`, so translation and samples
        // include it.
        if (p != samples_.back().location) {
            touchesMoved(touches, event);
        }
        // A finger that rested before lifting has no velocity left.
        if (touch.timestamp() - samples_.back().time > velocityWindow) {
            samples_.clear();
        }
        setState(GestureState::ended);
    } else if (state() == GestureState::possible) {
        setState(GestureState::failed);
    }
}

void PanGestureRecognizer::touchesCancelled(const Touches& touches, const Event& event)
{
    GestureRecognizer::touchesCancelled(touches, event);
}

} // namespace ui
