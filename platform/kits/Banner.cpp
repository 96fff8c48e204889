/*
 * Holds what a banner shows, along with the state its queue keeps. `show` hands the banner to a
 * queue; `tap` and `dismiss` forward to that same queue. The queue is the part that moves `state_`
 * through its values and fills in `view_` and `recordId_`.
 */
#include "platform/kits/Banner.h"

#include "platform/kits/BannerQueue.h"

#include <cmath>

namespace kits {

std::shared_ptr<Banner> Banner::create(std::string title, std::string subtitle,
                                       std::shared_ptr<ui::View> leftView,
                                       std::shared_ptr<ui::View> rightView, BannerStyle style,
                                       std::shared_ptr<const BannerColors> colors)
{
    // Uses plain new because the constructor is private and make_shared cannot reach it. Shared
    // ownership is required because show, tap and dismiss all call shared_from_this.
    return std::shared_ptr<Banner>(new Banner(std::move(title), std::move(subtitle), std::move(leftView),
                                              std::move(rightView), style, std::move(colors)));
}

Banner::Banner(std::string title, std::string subtitle, std::shared_ptr<ui::View> leftView,
               std::shared_ptr<ui::View> rightView, BannerStyle style,
               std::shared_ptr<const BannerColors> colors)
    : title_(std::move(title)), subtitle_(std::move(subtitle)), leftView_(std::move(leftView)),
      rightView_(std::move(rightView)), style_(style), colors_(std::move(colors))
{
}

Banner::~Banner() = default;

graphics::Color Banner::backgroundColor() const
{
    // With no colours object, the banner falls back to the kit's default colour for its style.
    return colors_ ? colors_->color(style_) : BannerColors::defaultColor(style_);
}

void Banner::setDuration(double seconds)
{
    // A value of -1 or NaN leaves `duration_` unchanged, while 0 is accepted.
    if (std::isfinite(seconds) && seconds >= 0) {
        duration_ = seconds;
    }
}

void Banner::show(QueuePosition queuePosition, BannerPosition bannerPosition,
                  std::shared_ptr<BannerQueue> queue, std::shared_ptr<ui::ViewController> on)
{
    // Only a banner still in the created state is handed on, so a second call or a call after
    // removal does nothing.
    if (state_ != State::created) {
        return;
    }
    if (!queue) {
        // defaultQueue returns a reference, and shared_from_this turns it into shared ownership of
        // that same long-lived queue.
        queue = BannerQueue::defaultQueue().shared_from_this();
    }
    // These are stored before `add` because `add` may start the banner immediately, and attachView
    // reads both the position and the host.
    bannerPosition_ = bannerPosition;
    host_ = on;
    queue->add(shared_from_this(), queuePosition);
}

void Banner::tap()
{
    if (state_ != State::displaying) {
        return;
    }
    auto self = shared_from_this(); // the handler may let go of the last outside reference
    // The tap is recorded only while the queue exists and the banner's record has not been pushed
    // out by the history limit.
    if (auto queue = queue_.lock()) {
        if (auto* entry = queue->record(recordId_)) {
            entry->tapped = true;
        }
    }
    if (onTap_) {
        // A copy of the handler is called, so it stays alive even if it replaces `onTap_` while it
        // runs.
        auto handler = onTap_;
        handler();
    }
    if (dismissOnTap_) {
        dismiss();
    }
}

void Banner::dismiss()
{
    auto queue = queue_.lock();
    // A banner that was never shown has no queue, so this returns at once. A banner that is
    // already dismissing or removed matches neither branch.
    if (!queue) {
        return;
    }
    if (state_ == State::queued) {
        queue->removeWaiting(*this);
    } else if (state_ == State::displaying) {
        queue->beginDismissal(shared_from_this());
    }
}

} // namespace kits
