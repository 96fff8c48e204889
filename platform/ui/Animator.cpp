/*
 * Runs view animations as time-based tracks on the main queue's clock, all kept in one
 * process-wide state. Animator::animate and Animator::transition push a block context and run the
 * caller's block. Each property change inside that block reaches propertyWillChange, which records
 * a track from the on-screen value to the new one under the innermost block's settings and group.
 * Readers such as presentedValue and transitionState compute progress from the clock on demand. A
 * posted tick retires ended tracks and counts down each group, whose completion runs once its last
 * track ends after the block has closed.
 */
#include "platform/ui/Animator.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Longest wait between ticks, in seconds; scheduleTick posts sooner when a track ends earlier.
constexpr double frameInterval = 1.0 / 60;

// Ties the tracks of one block to its completion; tracks share it through shared_ptr.
struct Group {
    Animator::Completion completion;
    // Tracks still running for this block.
    int pendingTracks = 0;
    // Starts true and only ever turns false, so a single interrupted track makes the whole block
    // report false.
    bool finished = true;
    bool closed = false; // the block has returned; no more tracks join
};

// One running animation of one property on one view, or a transition when property is empty.
struct Track {
    std::weak_ptr<View> view;
    // Raw address used as the lookup key; findTrack pairs it with a live view so a later view at a
    // reused address is not matched.
    const View* key;
    std::optional<AnimatedProperty> property; // none for a transition
    AnimatableValue from;
    AnimatableValue to;
    graphics::ImagePtr snapshot;
    double start;
    double duration;
    double delay;
    AnimationOptions options;
    std::shared_ptr<Group> group;

    // Absolute clock time at which the track is done; the delay counts toward it.
    double end() const { return start + delay + duration; }
};

// Settings of one open animate or transition block, stacked so that nested blocks apply their own.
struct BlockContext {
    double duration;
    double delay;
    AnimationOptions options;
    std::shared_ptr<Group> group;
    // Set for transition blocks, whose property changes apply at once and record no tracks.
    bool isTransitionBody;
};

// Shared by every animator call; blocks is a stack whose back is the innermost open block.
struct State {
    std::vector<Track> tracks;
    std::vector<BlockContext> blocks;
    // The queue the pending tick was posted on, so that a different current queue still gets a
    // tick of its own.
    std::weak_ptr<dispatch::MainQueue> tickQueue;
    bool tickPending = false;
};

// A function-local static, built on first use and kept for the process.
State& state()
{
    static State s;
    return s;
}

// Every time the animator uses comes from the current main queue's clock.
double now()
{
    return dispatch::MainQueue::current().now();
}

// Solves the curve's x(t) = x by bisection over t in 0...1, then returns y(t); 40 halvings narrow
// t far below any visible difference. The endpoints are fixed at (0,0) and (1,1), so only the two
// inner control points are passed.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    auto coordinate = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double lo = 0;
    double hi = 1;
    double t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (coordinate(x1, x2, t) < x) {
            lo = t;
        } else {
            hi = t;
        }
    }
    return coordinate(y1, y2, t);
}

double mix(double a, double b, double p)
{
    return a + (b - a) * p;
}

// from and to must hold the same alternative; std::get throws std::bad_variant_access otherwise.
// Rects mix origin and size separately, and colours mix each channel including alpha.
AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double p)
{
    if (const auto* a = std::get_if<double>(&from)) {
        return mix(*a, std::get<double>(to), p);
    }
    if (const auto* r = std::get_if<graphics::Rect>(&from)) {
        const auto& s = std::get<graphics::Rect>(to);
        return graphics::Rect{mix(r->minX(), s.minX(), p), mix(r->minY(), s.minY(), p),
                              mix(r->width(), s.width(), p), mix(r->height(), s.height(), p)};
    }
    const auto& c = std::get<graphics::Color>(from);
    const auto& d = std::get<graphics::Color>(to);
    return graphics::Color{mix(c.red, d.red, p), mix(c.green, d.green, p), mix(c.blue, d.blue, p),
                           mix(c.alpha, d.alpha, p)};
}

// Progress of a track through its curve at time t; 0 during the delay.
double progressAt(const Track& track, double t)
{
    // Through the end of the delay the old value shows.
    if (t <= track.start + track.delay) {
        return 0;
    }
    // A zero duration jumps straight to the end and avoids dividing by zero.
    if (track.duration <= 0 || t >= track.end()) {
        return 1;
    }
    // With start 10, delay 0.5 and duration 2, time 11.5 gives linear progress (11.5 - 10 - 0.5) /
    // 2 = 0.5 before the curve is applied.
    return animationCurveValue(track.options, (t - track.start - track.delay) / track.duration);
}

using DueCompletions = std::vector<std::function<void()>>;

// The completion runs only when the count reaches zero and the block has closed. It is moved into
// due and cleared so that it runs once; the finished flag is captured at that moment.
void finishGroupTrack(const std::shared_ptr<Group>& group, bool finished, DueCompletions& due)
{
    if (!finished) {
        group->finished = false;
    }
    if (--group->pendingTracks == 0 && group->closed && group->completion) {
        due.push_back([completion = std::move(group->completion), ok = group->finished] { completion(ok); });
        group->completion = nullptr;
    }
}

// Completions run after the animator's own state is consistent: they may start new animations.
void runCompletions(DueCompletions& due)
{
    for (auto& completion : due) {
        completion();
    }
}

// A running track changes how the view shows, not what it draws.
void markForDisplay(const Track& track)
{
    if (auto view = track.view.lock()) {
        view->setNeedsComposite();
    }
}

void scheduleTick();

// Clearing tickPending first lets scheduleTick below post the next tick.
void tick()
{
    auto& s = state();
    s.tickPending = false;
    const double t = now();
    DueCompletions due;
    std::vector<Track> ended;
    for (auto it = s.tracks.begin(); it != s.tracks.end();) {
        // Every track's view is marked, including those retiring now, so their final frame gets
        // composited.
        markForDisplay(*it);
        // A track whose view has been destroyed is retired too, and its group is finished with
        // false.
        if (t >= it->end() || it->view.expired()) {
            ended.push_back(std::move(*it));
            it = s.tracks.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& track : ended) {
        finishGroupTrack(track.group, !track.view.expired(), due);
    }
    // Posting the next tick before completions run leaves the state settled if a completion starts
    // another block.
    scheduleTick();
    runCompletions(due);
}

void scheduleTick()
{
    auto& s = state();
    auto queue = dispatch::MainQueue::currentShared();
    if (s.tracks.empty()) {
        return;
    }
    // At most one pending tick per queue.
    if (s.tickPending && s.tickQueue.lock() == queue) {
        return;
    }
    const double t = queue->now();
    double next = t + frameInterval;
    for (const auto& track : s.tracks) {
        if (track.end() > t) {
            next = std::min(next, track.end());
        } else {
            // A track already past its end, which tick has not yet removed, makes the next tick
            // fire at once.
            next = t;
        }
    }
    s.tickPending = true;
    s.tickQueue = queue;
    // For example, at t = 5 with one track ending at 5.005, the tick comes after 0.005 s rather
    // than 1/60 s.
    queue->asyncAfter(std::max(0.0, next - t), tick);
}

std::vector<Track>::iterator findTrack(const View& view, std::optional<AnimatedProperty> property)
{
    auto& tracks = state().tracks;
    return std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) {
        return t.key == &view && t.property == property && !t.view.expired();
    });
}

// Ends a running track of that property on that view at once, its block finishing with false.
void retireTrack(const View& view, AnimatedProperty property, DueCompletions& due)
{
    auto it = findTrack(view, property);
    if (it == state().tracks.end()) {
        return;
    }
    // The group is copied out because erasing the track destroys the track's own pointer to it.
    auto group = it->group;
    state().tracks.erase(it);
    finishGroupTrack(group, false, due);
}

void closeBlock(const std::shared_ptr<Group>& group)
{
    group->closed = true;
    // A block that recorded no tracks still completes with true.
    if (group->pendingTracks == 0 && group->completion) {
        // Nothing animates: the completion still comes, on the next turn of the queue.
        dispatch::MainQueue::current().async(
            [completion = std::move(group->completion)] { completion(true); });
        group->completion = nullptr;
    }
    // Starts ticking for the tracks the block just recorded.
    scheduleTick();
}

} // namespace

graphics::Rect TransitionState::curlingPart(graphics::Rect local) const
{
    // The old page keeps the share of the height not yet lifted. With height 100 and progress 0.25
    // it keeps 75: curl-up keeps the top 75, curl-down keeps the bottom 75.
    const double oldHeight = local.height() * (1 - progress);
    const bool up = kind == transitionCurlUp;
    return {local.minX(), up ? local.minY() : local.maxY() - oldHeight, local.width(), oldHeight};
}

graphics::Rect TransitionState::uncoveredPart(graphics::Rect local) const
{
    // Uncovered is the rest. In the same example, curl-up uncovers the bottom 25 starting at minY
    // + 75.
    const double oldHeight = local.height() * (1 - progress);
    const bool up = kind == transitionCurlUp;
    return {local.minX(), up ? local.minY() + oldHeight : local.minY(), local.width(),
            local.height() - oldHeight};
}

std::string animatedPropertyName(AnimatedProperty property)
{
    switch (property) {
    case AnimatedProperty::frame:
        return "frame";
    case AnimatedProperty::alpha:
        return "alpha";
    case AnimatedProperty::backgroundColor:
        return "backgroundColor";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

double animationCurveValue(AnimationOptions options, double p)
{
    // Input outside 0...1 is clamped, so callers need not check it.
    p = std::clamp(p, 0.0, 1.0);
    switch (options & animationCurveMask) {
    case animationCurveEaseIn:
        return cubicBezier(0.42, 0, 1, 1, p);
    case animationCurveEaseOut:
        return cubicBezier(0, 0, 0.58, 1, p);
    case animationCurveLinear:
        return p;
    default:
        // No curve bits (ease in and out) and any other value use the symmetric curve.
        return cubicBezier(0.42, 0, 0.58, 1, p);
    }
}

namespace {

// Runs the animation block with `context` as the innermost block; a block that throws closes its group
// before the exception goes on.
void runInBlock(BlockContext context, const Animator::Block& animations)
{
    // The group is kept aside because context is moved onto the stack.
    auto group = context.group;
    state().blocks.push_back(std::move(context));
    try {
        if (animations) {
            animations();
        }
    } catch (...) {
        // The stack is unwound and the group closed before rethrowing, so completions still come
        // and the next block does not inherit this context.
        state().blocks.pop_back();
        closeBlock(group);
        throw;
    }
    state().blocks.pop_back();
}

} // namespace

void Animator::animate(double duration, double delay, AnimationOptions options, const Block& animations,
                       Completion completion)
{
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    // Negative times count as zero; with a zero duration no tracks are made and the completion
    // comes on the next turn with true.
    runInBlock({std::max(0.0, duration), std::max(0.0, delay), options, group, false}, animations);
    closeBlock(group);
}

void Animator::transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                          const Block& animations, Completion completion)
{
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    graphics::ImagePtr snapshot;
    if (view && duration > 0) {
        // Taken before the block runs, so it shows the content before the changes.
        snapshot = ViewRenderer::snapshot(*view);
    }
    // The body's property changes still retire running tracks of those properties, but make no new
    // ones.
    runInBlock({duration, 0, options, group, true}, animations);
    if (view && duration > 0) {
        auto& tracks = state().tracks;
        // A new transition on the same view replaces the one under way.
        auto it = findTrack(*view, std::nullopt);
        if (it != tracks.end()) {
            // Completions of the replaced transition run here at once with false, before the new
            // track is added.
            auto old = it->group;
            tracks.erase(it);
            DueCompletions due;
            finishGroupTrack(old, false, due);
            runCompletions(due);
        }
        tracks.push_back(
            Track{view, view.get(), std::nullopt, 0.0, 0.0, snapshot, now(), duration, 0, options, group});
        ++group->pendingTracks;
        // The content itself redraws, unlike property tracks, which only need compositing.
        view->setNeedsDisplay();
    }
    closeBlock(group);
}

void Animator::propertyWillChange(View& view, AnimatedProperty property, AnimatableValue from,
                                  AnimatableValue to)
{
    auto& s = state();
    DueCompletions due;
    // What is on screen now is where a new track starts.
    if (auto presented = presentedValue(view, property)) {
        // A change made while a track runs starts from the mid-flight value, not the old model
        // value.
        from = *presented;
    }
    // Runs even outside any block, so a plain set ends a running animation of that property with
    // finished = false.
    retireTrack(view, property, due);
    // Tracks are recorded only inside a non-transition block with a positive duration, and only
    // for views owned by a shared_ptr, since the track holds a weak_ptr.
    if (!s.blocks.empty() && !s.blocks.back().isTransitionBody && s.blocks.back().duration > 0 &&
        !view.weak_from_this().expired()) {
        const auto& block = s.blocks.back();
        s.tracks.push_back(Track{view.weak_from_this(), &view, property, from, to, nullptr, now(),
                                 block.duration, block.delay, block.options, block.group});
        ++block.group->pendingTracks;
        view.setNeedsComposite();
    }
    runCompletions(due);
}

std::optional<AnimatableValue> Animator::presentedValue(const View& view, AnimatedProperty property)
{
    if (state().tracks.empty()) {
        return std::nullopt;
    }
    auto it = findTrack(view, property);
    if (it == state().tracks.end()) {
        return std::nullopt;
    }
    // A track past its end that no tick has yet removed yields progress 1, which is the target
    // value.
    return interpolate(it->from, it->to, progressAt(*it, now()));
}

std::optional<TransitionState> Animator::transitionState(const View& view)
{
    if (state().tracks.empty()) {
        return std::nullopt;
    }
    auto it = findTrack(view, std::nullopt);
    // An ended transition stops being reported at once, even before the tick removes it.
    if (it == state().tracks.end() || now() >= it->end()) {
        return std::nullopt;
    }
    return TransitionState{it->snapshot, it->options & transitionMask, progressAt(*it, now())};
}

std::vector<RunningAnimation> Animator::runningAnimations()
{
    std::vector<RunningAnimation> result;
    const double t = now();
    for (const auto& track : state().tracks) {
        auto view = track.view.lock();
        // Tracks still waiting out their delay are included.
        if (!view || t >= track.end()) {
            continue;
        }
        result.push_back({view, track.property ? animatedPropertyName(*track.property) : "transition",
                          track.duration, track.delay, track.options});
    }
    return result;
}

bool Animator::isAnimating(const View& view)
{
    const double t = now();
    // Matches by address only, whether or not the view is still alive.
    return std::any_of(state().tracks.begin(), state().tracks.end(),
                       [&](const Track& track) { return track.key == &view && t < track.end(); });
}

void Animator::cancelAll()
{
    auto& s = state();
    DueCompletions due;
    // Tracks are moved out first, so completions see an empty animator; clear gives the moved-from
    // vector a known empty state.
    auto tracks = std::move(s.tracks);
    s.tracks.clear();
    for (auto& track : tracks) {
        finishGroupTrack(track.group, false, due);
    }
    // Lets the next scheduleTick post a fresh tick; any tick still queued finds no tracks and
    // posts nothing more.
    s.tickPending = false;
    runCompletions(due);
}

} // namespace ui
