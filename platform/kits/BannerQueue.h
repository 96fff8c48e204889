#pragma once

#include "platform/kits/BannerStyle.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace dispatch {
class MainQueue;
}

namespace kits {

class Banner;

// One banner that reached the screen, as tests and the headless runner read it back.
struct BannerRecord {
    std::string title;
    std::string subtitle;
    BannerStyle style = BannerStyle::info;
    BannerPosition position = BannerPosition::top;
    double duration = 0;
    double shownAt = 0;                // main-queue clock, start of the slide-in
    std::optional<double> dismissedAt; // start of the slide-out
    bool tapped = false;
};

/*
 * Shows banners one at a time, in order.
 *
 * A banner's life on screen, on the main queue's clock (virtual in tests and the headless runner):
 *   shownAt                     slide-in starts (`slideDuration`)
 *   shownAt + duration          slide-out starts, earlier when tapped away or dismissed
 *   ... + slideDuration         the view is removed and the next waiting banner starts at once
 * Each phase is a delayed main-queue task tagged with a phase number; a task whose phase has passed
 * (the banner was tapped away, or `removeAll` ran) does nothing.
 *
 * The process has one default queue, shared by every caller. With no window to draw on, banners still
 * queue and time exactly the same; only the view is missing. Either way each banner that starts is
 * appended to `history`.
 */
class BannerQueue : public std::enable_shared_from_this<BannerQueue> {
public:
    static constexpr double slideDuration = 0.25;
    // Oldest records are dropped beyond this, so a long headless run does not grow without bound.
    static constexpr std::size_t historyLimit = 256;

    static std::shared_ptr<BannerQueue> create();
    // The queue every banner uses unless told otherwise; it lives as long as the process.
    static BannerQueue& defaultQueue();

    BannerQueue(const BannerQueue&) = delete;
    BannerQueue& operator=(const BannerQueue&) = delete;

    // Starts the banner at once when nothing is on screen.
    void add(std::shared_ptr<Banner> banner, QueuePosition position);
    // Takes the banner on screen away without animation and forgets every waiting banner.
    void removeAll();

    // The banner on screen (sliding in, resting or sliding out), or null.
    std::shared_ptr<Banner> currentBanner() const { return current_; }
    std::size_t waitingCount() const { return waiting_.size(); }
    const std::deque<BannerRecord>& history() const { return history_; }
    void clearHistory();

private:
    BannerQueue() = default;
    friend class Banner;

    void startNext();
    void beginDismissal(const std::shared_ptr<Banner>& banner);
    void finish(const std::shared_ptr<Banner>& banner);
    void removeWaiting(const Banner& banner);
    void dropStaleCurrent();
    // The banner's view: put over the screen and slid in, slid out, taken away.
    void attachView(Banner& banner);
    void animateOut(Banner& banner);
    void detachView(Banner& banner);
    void schedule(double seconds, void (BannerQueue::*step)(const std::shared_ptr<Banner>&));
    BannerRecord* record(std::uint64_t id);

    std::shared_ptr<Banner> current_;
    std::deque<std::shared_ptr<Banner>> waiting_;
    std::deque<BannerRecord> history_;
    std::deque<std::uint64_t> historyIds_;
    std::uint64_t nextRecordId_ = 1;
    std::uint64_t phase_ = 0;
    // The main queue the current banner's timers wait on; if it is replaced they can never fire.
    std::weak_ptr<dispatch::MainQueue> timerQueue_;
};

} // namespace kits
