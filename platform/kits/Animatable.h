#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class View;
}

namespace kits {

// Entrance and attention animations an interface description can ask a view for.
enum class AnimationType {
    none,
    fadeIn,
    fadeOut,
    slideInLeft,
    slideInRight,
    slideInUp,
    slideInDown,
    shake,
    pop
};

enum class MaskType { none, circle };

const std::vector<std::pair<std::string, AnimationType>>& animationTypeNames();

/*
 * The look and motion that the kit's views add to the platform's, as interface descriptions set them:
 * an animation (type, duration, delay, force) that runs once when the view is first laid out in a
 * window (auto-run) or when `animate` is called, a fill colour and a circular mask. Corner radius,
 * border and shadow are the platform view's own. One instance lives inside each kit view.
 */
class Animatable {
public:
    AnimationType animationType() const { return animationType_; }
    void setAnimationType(AnimationType type) { animationType_ = type; }
    bool autoRun() const { return autoRun_; }
    void setAutoRun(bool autoRun) { autoRun_ = autoRun; }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds > 0 ? seconds : duration_; }
    double delay() const { return delay_; }
    void setDelay(double seconds) { delay_ = seconds >= 0 ? seconds : 0; }
    // How far things move: 1 is the normal distance.
    double force() const { return force_; }
    void setForce(double force) { force_ = force > 0 ? force : force_; }
    MaskType maskType() const { return maskType_; }
    void setMaskType(MaskType type) { maskType_ = type; }

    // Runs the animation on `view` now; `completion` runs when it is over (at once for none).
    void run(ui::View& view, std::function<void()> completion = {});
    // The kit views call this from their layout: applies the mask and starts an auto-run animation
    // the first time the view is laid out inside a window.
    void didLayout(ui::View& view);

private:
    void keyframes(ui::View& view, std::vector<graphics::Rect> frames, double stepDuration,
                   std::function<void()> completion);

    AnimationType animationType_ = AnimationType::none;
    bool autoRun_ = true;
    double duration_ = 0.7;
    double delay_ = 0;
    double force_ = 1;
    MaskType maskType_ = MaskType::none;
    bool autoRunDone_ = false;
};

} // namespace kits
