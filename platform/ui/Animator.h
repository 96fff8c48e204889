#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class View;

// Option bits of animations and transitions, with the platform's values.
using AnimationOptions = std::uint32_t;
inline constexpr AnimationOptions animationLayoutSubviews = 1u << 0;
inline constexpr AnimationOptions animationAllowUserInteraction = 1u << 1;
inline constexpr AnimationOptions animationBeginFromCurrentState = 1u << 2;
inline constexpr AnimationOptions animationCurveEaseInOut = 0u << 16;
inline constexpr AnimationOptions animationCurveEaseIn = 1u << 16;
inline constexpr AnimationOptions animationCurveEaseOut = 2u << 16;
inline constexpr AnimationOptions animationCurveLinear = 3u << 16;
inline constexpr AnimationOptions animationCurveMask = 3u << 16;
inline constexpr AnimationOptions transitionNone = 0u << 20;
inline constexpr AnimationOptions transitionFlipFromLeft = 1u << 20;
inline constexpr AnimationOptions transitionFlipFromRight = 2u << 20;
inline constexpr AnimationOptions transitionCurlUp = 3u << 20;
inline constexpr AnimationOptions transitionCurlDown = 4u << 20;
inline constexpr AnimationOptions transitionCrossDissolve = 5u << 20;
inline constexpr AnimationOptions transitionFlipFromTop = 6u << 20;
inline constexpr AnimationOptions transitionFlipFromBottom = 7u << 20;
inline constexpr AnimationOptions transitionMask = 7u << 20;

enum class AnimatedProperty { frame, alpha, backgroundColor };
using AnimatableValue = std::variant<graphics::Rect, double, graphics::Color>;

std::string animatedPropertyName(AnimatedProperty property);
// Progress 0...1 through the timing curve that `options` select (ease in and out by default).
double animationCurveValue(AnimationOptions options, double linearProgress);

// What a test (or a script) can read about an animation that is running or waiting for its delay.
struct RunningAnimation {
    std::shared_ptr<View> view;
    std::string property; // "alpha", "frame", "backgroundColor" or "transition"
    double duration = 0;
    double delay = 0;
    AnimationOptions options = 0;
};

// A transition in progress on one view: the renderer blends `snapshot` (the old content) over the new.
struct TransitionState {
    graphics::ImagePtr snapshot;
    AnimationOptions kind = transitionNone; // the transition bits of the options
    double progress = 0;                    // 0...1, through the curve

    // Curl-up and curl-down; the other kinds are drawn as a cross-dissolve.
    bool isCurl() const { return kind == transitionCurlUp || kind == transitionCurlDown; }
    // A curl's two parts of the view's rectangle `local`: the old page still lifting off from one edge,
    // and the new content it has uncovered.
    graphics::Rect curlingPart(graphics::Rect local) const;
    graphics::Rect uncoveredPart(graphics::Rect local) const;
};

/*
 * View animations on the main queue's clock.
 *
 * 1. `animate` opens a block and runs it. Every change of an animatable property made inside sets the
 *    model value at once; the animator records a track from the value on screen to the new one, with
 *    the block's duration, delay and options. Nested blocks use their own settings.
 * 2. The value on screen (the presentation value) is computed from the clock when asked: the old
 *    value during the delay, then the curve of the options, then the model value once the track ends.
 * 3. While tracks run, a tick is posted with asyncAfter at the frame rate (or sooner, at the next end)
 *    to mark the hierarchy for display and to retire tracks that ended. No ticks when nothing runs.
 * 4. A block's completion runs once every track it made has ended, with finished = true; a track that
 *    a later change of the same property replaces, or a plain set outside any block, ends it at once
 *    and makes its block finish with false. A block that changed nothing completes on the next turn.
 * 5. `transition` snapshots the view as it looks now, runs the block with its changes applied at once
 *    (no tracks), and lets the renderer blend the snapshot into the new content over the duration.
 *    Cross-dissolve fades the old content out; curl-up lifts it off from the bottom edge; the other
 *    kinds are drawn as a cross-dissolve.
 */
class Animator {
public:
    using Block = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    static void animate(double duration, double delay, AnimationOptions options, const Block& animations,
                        Completion completion = {});
    static void transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                           const Block& animations, Completion completion = {});

    // Views call this before they store a new model value of an animatable property.
    static void propertyWillChange(View& view, AnimatedProperty property, AnimatableValue from,
                                   AnimatableValue to);
    // The value on screen when it differs from the model (an animation runs), else nothing.
    static std::optional<AnimatableValue> presentedValue(const View& view, AnimatedProperty property);
    static std::optional<TransitionState> transitionState(const View& view);

    static std::vector<RunningAnimation> runningAnimations();
    static bool isAnimating(const View& view);
    // Ends everything at once (finished = false), e.g. between tests.
    static void cancelAll();
};

} // namespace ui
