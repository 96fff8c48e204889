#pragma once

#include "platform/graphics/Color.h"
#include "platform/kits/BannerColors.h"
#include "platform/kits/BannerStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
class ViewController;
} // namespace ui

namespace kits {

class BannerQueue;
class BannerView;

/*
 * An in-app banner: a title and a subtitle on a coloured strip that slides in over the screen and goes
 * away by itself.
 *
 * A banner does nothing until `show` hands it to a queue (the process's default queue unless another is
 * given). The queue owns it from then on and decides when it appears; the banner only carries what to
 * show, for how long, and what a tap does. Every call is made on the main thread.
 */
class Banner : public std::enable_shared_from_this<Banner> {
public:
    // How long a banner stays when nobody sets a duration.
    static constexpr double defaultDuration = 5.0;

    enum class State {
        created,    // not handed to a queue yet
        queued,     // waiting for its turn
        displaying, // on screen (sliding in or resting)
        dismissing, // sliding out
        removed,    // gone for good; showing it again does nothing
    };

    // No colours: the kit's palette for the style.
    static std::shared_ptr<Banner> create(std::string title, std::string subtitle = {},
                                          std::shared_ptr<ui::View> leftView = nullptr,
                                          std::shared_ptr<ui::View> rightView = nullptr,
                                          BannerStyle style = BannerStyle::info,
                                          std::shared_ptr<const BannerColors> colors = nullptr);

    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;
    ~Banner();

    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    BannerStyle style() const { return style_; }
    const std::shared_ptr<ui::View>& leftView() const { return leftView_; }
    const std::shared_ptr<ui::View>& rightView() const { return rightView_; }
    graphics::Color backgroundColor() const;

    double duration() const { return duration_; }
    // Seconds on screen, counted from the start of the slide-in to the start of the slide-out. A value
    // that is negative or not finite is refused and the previous duration stays.
    void setDuration(double seconds);

    // When set, a tap takes the banner away (after its tap handler has run).
    bool dismissOnTap() const { return dismissOnTap_; }
    void setDismissOnTap(bool dismiss) { dismissOnTap_ = dismiss; }

    void setOnTap(std::function<void()> handler) { onTap_ = std::move(handler); }
    bool hasTapHandler() const { return static_cast<bool>(onTap_); }

    // Hands the banner to `queue` (null: the default queue). `on`: the screen to draw it over; null
    // draws it over whatever the key window shows. A banner is shown at most once.
    void show(QueuePosition queuePosition = QueuePosition::back,
              BannerPosition bannerPosition = BannerPosition::top,
              std::shared_ptr<BannerQueue> queue = nullptr, std::shared_ptr<ui::ViewController> on = nullptr);

    // What a tap on the banner's view does: the tap handler, then the dismissal when `dismissOnTap`.
    // Ignored unless the banner is resting or sliding in.
    void tap();
    // On screen: slides it out now. Waiting: leaves the queue without being shown.
    void dismiss();

    State state() const { return state_; }
    BannerPosition bannerPosition() const { return bannerPosition_; }
    // The view drawn while the banner is on screen; null before and after.
    std::shared_ptr<BannerView> view() const { return view_; }

private:
    Banner(std::string title, std::string subtitle, std::shared_ptr<ui::View> leftView,
           std::shared_ptr<ui::View> rightView, BannerStyle style,
           std::shared_ptr<const BannerColors> colors);

    friend class BannerQueue;

    std::string title_;
    std::string subtitle_;
    std::shared_ptr<ui::View> leftView_;
    std::shared_ptr<ui::View> rightView_;
    BannerStyle style_;
    std::shared_ptr<const BannerColors> colors_;
    double duration_ = defaultDuration;
    bool dismissOnTap_ = false;
    std::function<void()> onTap_;

    // Kept by the queue.
    State state_ = State::created;
    BannerPosition bannerPosition_ = BannerPosition::top;
    std::weak_ptr<BannerQueue> queue_;
    std::weak_ptr<ui::ViewController> host_;
    std::shared_ptr<BannerView> view_;
    std::uint64_t recordId_ = 0;
};

} // namespace kits
