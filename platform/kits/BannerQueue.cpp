/*
 * Runs the banner lifecycle. `add` puts a banner in `waiting_`. startNext moves the front banner
 * into `current_`, records it, attaches its view and schedules beginDismissal after the banner's
 * duration. beginDismissal slides the view out and schedules finish after `slideDuration`. finish
 * clears `current_` and starts the next banner. Each scheduled task captures the `phase_` value of
 * its moment, and any later schedule, removeAll or dropStaleCurrent raises `phase_`, so older
 * tasks find a mismatch and do nothing. `history_` and `historyIds_` are parallel deques, always
 * pushed and popped together.
 */
#include "platform/kits/BannerQueue.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/kits/Banner.h"
#include "platform/kits/BannerView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace kits {

std::shared_ptr<BannerQueue> BannerQueue::create()
{
    return std::shared_ptr<BannerQueue>(new BannerQueue());
}

BannerQueue& BannerQueue::defaultQueue()
{
    // Never destroyed: banners may still be timed while static objects go away at exit.
    static auto* const queue = new std::shared_ptr<BannerQueue>(create());
    // The pointer is dereferenced twice, from the leaked shared_ptr to the queue itself.
    return **queue;
}

void BannerQueue::add(std::shared_ptr<Banner> banner, QueuePosition position)
{
    // A null banner, or one that has already been queued or shown, is rejected, so each banner
    // enters a queue at most once.
    if (!banner || banner->state_ != Banner::State::created) {
        return;
    }
    // This runs before the `current_` check below, so a banner stranded by a replaced main queue
    // cannot block the new one.
    dropStaleCurrent();
    banner->state_ = Banner::State::queued;
    banner->queue_ = weak_from_this();
    if (position == QueuePosition::front) {
        waiting_.push_front(std::move(banner));
    } else {
        waiting_.push_back(std::move(banner));
    }
    // While a banner is on screen the new one only waits; finish starts it later.
    if (!current_) {
        startNext();
    }
}

void BannerQueue::removeAll()
{
    // Raising the phase voids the pending beginDismissal or finish task of the banner on screen.
    ++phase_;
    for (auto& banner : waiting_) {
        banner->state_ = Banner::State::removed;
    }
    waiting_.clear();
    if (auto banner = std::move(current_)) {
        current_.reset();
        banner->state_ = Banner::State::removed;
        detachView(*banner);
    }
}

void BannerQueue::startNext()
{
    if (current_ || waiting_.empty()) {
        return;
    }
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    auto& banner = *current_;
    banner.state_ = Banner::State::displaying;

    auto& mainQueue = dispatch::MainQueue::current();
    // Remembers which main queue the timers are about to wait on, for dropStaleCurrent to compare
    // against later.
    timerQueue_ = dispatch::MainQueue::currentShared();
    // Ids start at 1 and only grow, so a `recordId_` of 0 belongs to a banner that never started.
    banner.recordId_ = nextRecordId_++;
    history_.push_back(BannerRecord{banner.title(), banner.subtitle(), banner.style(),
                                    banner.bannerPosition(), banner.duration(), mainQueue.now(), std::nullopt,
                                    false});
    historyIds_.push_back(banner.recordId_);
    // Example: the 257th record makes the size 257, which is over 256, so the oldest entry leaves
    // both deques together.
    if (history_.size() > historyLimit) {
        history_.pop_front();
        historyIds_.pop_front();
    }

    attachView(banner);
    // schedule captures `current_` weakly, and at this point that is this banner.
    schedule(banner.duration(), &BannerQueue::beginDismissal);
}

void BannerQueue::beginDismissal(const std::shared_ptr<Banner>& banner)
{
    // A late or repeated call, for a banner that is no longer current or no longer displaying, is
    // ignored.
    if (!banner || banner != current_ || banner->state_ != Banner::State::displaying) {
        return;
    }
    banner->state_ = Banner::State::dismissing;
    if (auto* entry = record(banner->recordId_)) {
        entry->dismissedAt = dispatch::MainQueue::current().now();
    }
    animateOut(*banner);
    // This new phase voids the duration timer, so a tap-started dismissal is not run a second
    // time.
    schedule(slideDuration, &BannerQueue::finish);
}

void BannerQueue::finish(const std::shared_ptr<Banner>& banner)
{
    // State is not checked here; it is enough that the banner is still current.
    if (!banner || banner != current_) {
        return;
    }
    current_.reset();
    banner->state_ = Banner::State::removed;
    detachView(*banner);
    startNext();
}

void BannerQueue::removeWaiting(const Banner& banner)
{
    // Banner passes itself by reference, so the match is found by address.
    auto found =
        std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& b) { return b.get() == &banner; });
    if (found != waiting_.end()) {
        (*found)->state_ = Banner::State::removed;
        waiting_.erase(found);
    }
}

void BannerQueue::dropStaleCurrent()
{
    if (!current_) {
        return;
    }
    auto timed = timerQueue_.lock();
    // While the current banner's timers still wait on the live main queue, they will fire, and the
    // banner stays.
    if (timed && timed == dispatch::MainQueue::currentShared()) {
        return;
    }
    // The clock that would have ended this banner is gone (the main queue was replaced), so nothing
    // would ever take it away and the queue would stall behind it.
    ++phase_;
    auto banner = std::move(current_);
    current_.reset();
    banner->state_ = Banner::State::removed;
    detachView(*banner);
}

void BannerQueue::schedule(double seconds, void (BannerQueue::*step)(const std::shared_ptr<Banner>&))
{
    // Pre-increment: this task's phase equals `phase_` only until the next schedule, removeAll or
    // dropStaleCurrent.
    const auto phase = ++phase_;
    std::weak_ptr<BannerQueue> weakQueue = weak_from_this();
    // Both are weak, so a pending task keeps neither the queue nor the banner alive; if either is
    // gone, the task does nothing.
    std::weak_ptr<Banner> weakBanner = current_;
    dispatch::MainQueue::current().asyncAfter(seconds, [weakQueue, weakBanner, phase, step] {
        auto queue = weakQueue.lock();
        auto banner = weakBanner.lock();
        if (queue && banner && queue->phase_ == phase) {
            (queue.get()->*step)(banner);
        }
    });
}

void BannerQueue::clearHistory()
{
    // Clearing both keeps them in step. The banner on screen then has no record, so later taps and
    // dismissals write nothing.
    history_.clear();
    historyIds_.clear();
}

namespace {

// Where a banner is drawn: over the screen it was shown on, else over the application's window.
std::shared_ptr<ui::View> hostView(const std::weak_ptr<ui::ViewController>& host)
{
    // The host controller's view is used only if it is already loaded; otherwise the delegate's
    // window is tried.
    if (auto controller = host.lock()) {
        if (auto view = controller->viewIfLoaded()) {
            return view;
        }
    }
    if (auto delegate = ui::Application::shared().delegate()) {
        return delegate->window();
    }
    return nullptr;
}

graphics::Rect offScreenFrame(const graphics::Rect& onScreen, const graphics::Rect& hostBounds,
                              BannerPosition position)
{
    auto frame = onScreen;
    // Top: y equals minus the height, just above the host. Bottom: y equals the host height, just
    // below it. With height 64 and a host 800 tall, that gives -64 or 800.
    frame.origin.y = position == BannerPosition::top ? -onScreen.height() : hostBounds.height();
    return frame;
}

} // namespace

void BannerQueue::attachView(Banner& banner)
{
    auto host = hostView(banner.host_);
    if (!host) {
        return; // no screen: the banner is still timed and recorded
    }
    auto view = BannerView::create(banner.shared_from_this());
    const auto hostBounds = host->bounds();
    const bool top = banner.bannerPosition() == BannerPosition::top;
    // The status-bar inset is added only for a top banner whose host has no superview.
    if (top && host->superview() == nullptr) {
        view->setTopInset(ui::ScreenProfile::current().statusBarHeight);
    }
    // The height is measured after the inset is set, so the inset is part of it.
    const double height = view->heightForWidth(hostBounds.width());
    // Example: a host 375 by 800 and a height of 80 at the bottom give a rest frame of (0, 720,
    // 375, 80).
    const graphics::Rect onScreen{0, top ? 0.0 : hostBounds.height() - height, hostBounds.width(), height};
    view->setFrame(offScreenFrame(onScreen, hostBounds, banner.bannerPosition()));
    host->addSubview(view);
    banner.view_ = view;
    // Allowing user interaction during the slide-in matches tap(), which accepts a banner that is
    // still sliding in.
    ui::View::animate(slideDuration, 0, ui::animationCurveEaseOut | ui::animationAllowUserInteraction,
                      [&] { view->setFrame(onScreen); });
}

void BannerQueue::animateOut(Banner& banner)
{
    auto view = banner.view_;
    auto host = view ? view->superview() : nullptr;
    // With no attached view or no host, nothing animates, but finish still runs when its timer
    // fires.
    if (!host) {
        return;
    }
    // The view leaves by the edge it came from, keeping its x, width and height.
    const auto target = offScreenFrame(view->frame(), host->bounds(), banner.bannerPosition());
    ui::View::animate(slideDuration, 0, ui::animationCurveEaseIn, [&] { view->setFrame(target); });
}

void BannerQueue::detachView(Banner& banner)
{
    // `view_` is emptied before the view leaves its superview, so `view()` is null from then on.
    if (auto view = std::move(banner.view_)) {
        banner.view_.reset();
        view->removeFromSuperview();
    }
}

BannerRecord* BannerQueue::record(std::uint64_t id)
{
    // Searches from newest to oldest. It returns null once a record has been dropped by the limit
    // or by clearHistory.
    for (std::size_t i = historyIds_.size(); i-- > 0;) {
        if (historyIds_[i] == id) {
            return &history_[i];
        }
    }
    return nullptr;
}

} // namespace kits
