#include "platform/kits/BannerQueue.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/kits/Banner.h"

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
    return **queue;
}

void BannerQueue::add(std::shared_ptr<Banner> banner, QueuePosition position)
{
    if (!banner || banner->state_ != Banner::State::created) {
        return;
    }
    dropStaleCurrent();
    banner->state_ = Banner::State::queued;
    banner->queue_ = weak_from_this();
    if (position == QueuePosition::front) {
        waiting_.push_front(std::move(banner));
    } else {
        waiting_.push_back(std::move(banner));
    }
    if (!current_) {
        startNext();
    }
}

void BannerQueue::removeAll()
{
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
    timerQueue_ = dispatch::MainQueue::currentShared();
    banner.recordId_ = nextRecordId_++;
    history_.push_back(BannerRecord{banner.title(), banner.subtitle(), banner.style(), banner.bannerPosition(),
                                    banner.duration(), mainQueue.now(), std::nullopt, false});
    historyIds_.push_back(banner.recordId_);
    if (history_.size() > historyLimit) {
        history_.pop_front();
        historyIds_.pop_front();
    }

    attachView(banner);
    schedule(banner.duration(), &BannerQueue::beginDismissal);
}

void BannerQueue::beginDismissal(const std::shared_ptr<Banner>& banner)
{
    if (!banner || banner != current_ || banner->state_ != Banner::State::displaying) {
        return;
    }
    banner->state_ = Banner::State::dismissing;
    if (auto* entry = record(banner->recordId_)) {
        entry->dismissedAt = dispatch::MainQueue::current().now();
    }
    animateOut(*banner);
    schedule(slideDuration, &BannerQueue::finish);
}

void BannerQueue::finish(const std::shared_ptr<Banner>& banner)
{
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
    auto found = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& b) { return b.get() == &banner; });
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
    const auto phase = ++phase_;
    std::weak_ptr<BannerQueue> weakQueue = weak_from_this();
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
    history_.clear();
    historyIds_.clear();
}

void BannerQueue::attachView(Banner&) {}
void BannerQueue::animateOut(Banner&) {}
void BannerQueue::detachView(Banner&) {}

BannerRecord* BannerQueue::record(std::uint64_t id)
{
    for (std::size_t i = historyIds_.size(); i-- > 0;) {
        if (historyIds_[i] == id) {
            return &history_[i];
        }
    }
    return nullptr;
}

} // namespace kits
