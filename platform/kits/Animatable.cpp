/*
 * Runs the kit's named animations on a view through the platform's block animations and applies
 * the circular mask at layout. Fades and slides each set a start state and then run one animation.
 * Shake and pop are keyframe chains in which each step starts from the previous step's completion,
 * holding only a weak reference to the view. didLayout starts an auto-run animation once the view
 * is in a window and marks it done, so later layouts do not repeat it.
 */
#include "platform/kits/Animatable.h"

#include "platform/ui/Animator.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <memory>

namespace kits {

namespace {

// Points each shake swing moves at force 1.
constexpr double shakeDistance = 15;
// Fraction by which pop enlarges the view at force 1.
constexpr double popGrowth = 0.1;
// Number of off-centre frames a shake passes through before returning.
constexpr int shakeSwings = 4;

} // namespace

// Built once on first use; pairs the names interface descriptions use with their types.
const std::vector<std::pair<std::string, AnimationType>>& animationTypeNames()
{
    static const std::vector<std::pair<std::string, AnimationType>> names{
        {"none", AnimationType::none},
        {"fadeIn", AnimationType::fadeIn},
        {"fadeOut", AnimationType::fadeOut},
        {"slideInLeft", AnimationType::slideInLeft},
        {"slideInRight", AnimationType::slideInRight},
        {"slideInUp", AnimationType::slideInUp},
        {"slideInDown", AnimationType::slideInDown},
        {"shake", AnimationType::shake},
        {"pop", AnimationType::pop},
    };
    return names;
}

void Animatable::run(ui::View& view, std::function<void()> completion)
{
    // The finished flag is ignored, so `completion` runs however the animation ended.
    auto done = [completion = std::move(completion)](bool) {
        if (completion) {
            completion();
        }
    };
    const auto frame = view.frame();
    // Slides start one view size (times the force) away, on the side they come from.
    const double dx = frame.width() * force_;
    const double dy = frame.height() * force_;
    auto slideFrom = [&](double offsetX, double offsetY) {
        view.setFrame(frame.offsetBy(offsetX, offsetY));
        ui::View::animate(
            duration_, delay_, ui::animationCurveEaseOut, [&] { view.setFrame(frame); }, done);
    };
    switch (animationType_) {
    case AnimationType::none:
        done(true);
        return;
    case AnimationType::fadeIn:
        view.setAlpha(0);
        ui::View::animate(
            duration_, delay_, ui::animationCurveEaseInOut, [&] { view.setAlpha(1); }, done);
        return;
    case AnimationType::fadeOut:
        ui::View::animate(
            duration_, delay_, ui::animationCurveEaseInOut, [&] { view.setAlpha(0); }, done);
        return;
    case AnimationType::slideInLeft:
        slideFrom(-dx, 0);
        return;
    case AnimationType::slideInRight:
        slideFrom(dx, 0);
        return;
    // slideInUp starts below its frame (a positive y offset) and moves up; slideInDown starts
    // above.
    case AnimationType::slideInUp:
        slideFrom(0, dy);
        return;
    case AnimationType::slideInDown:
        slideFrom(0, -dy);
        return;
    case AnimationType::shake: {
        std::vector<graphics::Rect> frames;
        for (int i = 0; i < shakeSwings; ++i) {
            // At force 1 the offsets are +15, −15, +15, −15 and then back to the frame; the five
            // steps share the duration, so 0.7 s gives 0.14 s each.
            const double d = shakeDistance * force_ * (i % 2 == 0 ? 1 : -1);
            frames.push_back(frame.offsetBy(d, 0));
        }
        frames.push_back(frame);
        keyframes(view, std::move(frames), duration_ / (shakeSwings + 1), [done] { done(true); });
        return;
    }
    case AnimationType::pop: {
        const double grow = popGrowth * force_;
        // Negative insets enlarge around the same centre: a 100×50 view at force 1 grows to
        // 110×55, then returns, each step taking half the duration.
        const graphics::Rect bigger = frame.insetBy(-frame.width() * grow / 2, -frame.height() * grow / 2);
        keyframes(view, {bigger, frame}, duration_ / 2, [done] { done(true); });
        return;
    }
    }
}

void Animatable::keyframes(ui::View& view, std::vector<graphics::Rect> frames, double stepDuration,
                           std::function<void()> completion)
{
    // Each step starts when the one before ends; the first waits for the delay. The pending
    // animation's completion holds the chain, so nothing outlives the last step.
    struct Chain {
        std::weak_ptr<ui::View> view;
        std::vector<graphics::Rect> frames;
        double stepDuration;
        std::function<void()> completion;
        std::size_t next = 0;
    };
    auto chain = std::make_shared<Chain>(
        Chain{view.weak_from_this(), std::move(frames), stepDuration, std::move(completion)});
    struct Step {
        static void run(const std::shared_ptr<Chain>& chain, double delay)
        {
            // If the view is gone, the completion runs at once and no further steps are started.
            auto target = chain->view.lock();
            if (!target || chain->next >= chain->frames.size()) {
                if (chain->completion) {
                    chain->completion();
                }
                return;
            }
            const auto frame = chain->frames[chain->next++];
            ui::View::animate(
                chain->stepDuration, delay, ui::animationCurveEaseInOut, [&] { target->setFrame(frame); },
                [chain](bool) { run(chain, 0); });
        }
    };
    Step::run(chain, delay_);
}

void Animatable::didLayout(ui::View& view)
{
    if (maskType_ == MaskType::circle) {
        const auto b = view.bounds();
        // Half the shorter side, for example 30 for an 80×60 view; it is a circle only when the
        // view is square, and it is recomputed on every layout so it follows resizing.
        view.setCornerRadius(std::min(b.width(), b.height()) / 2);
        view.setClipsToBounds(true);
    }
    // Waiting for a window keeps the animation from running before the view is on screen; the flag
    // makes it run at most once.
    if (autoRun_ && !autoRunDone_ && view.window()) {
        autoRunDone_ = true;
        run(view);
    }
}

} // namespace kits
