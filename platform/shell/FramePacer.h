#pragma once

#include <optional>

namespace shell {

// When the window draws: only when something changed, at most once per display refresh, and never in a
// turn of the loop that leaves work due on the main queue (that work runs first, input stays quick and
// the frame shows its result). Times are the main queue's clock, in seconds.
class FramePacer {
public:
    explicit FramePacer(double refreshSeconds) : refreshSeconds_(refreshSeconds) {}

    double refreshSeconds() const { return refreshSeconds_; }
    bool shouldDraw(double now, bool changed, bool workDue) const;
    void frameDrawn(double now) { lastFrame_ = now; }
    // How long a changed window waits for its frame: 0 when it may draw now.
    double secondsUntilFrame(double now) const;

private:
    double refreshSeconds_;
    std::optional<double> lastFrame_;
};

} // namespace shell
