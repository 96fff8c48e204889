/*
 * Implements both clocks: RealClock reports seconds elapsed since it was constructed, read from
 * the steady clock, and VirtualClock keeps a mutex-guarded counter that moves only forward,
 * through advance or setNow.
 */
#include "platform/dispatch/Clock.h"

#include <stdexcept>
#include <string>

namespace dispatch {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

double RealClock::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double VirtualClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::advance(double seconds)
{
    if (seconds < 0) {
        throw std::invalid_argument("VirtualClock::advance: negative step " + std::to_string(seconds));
    }
    std::lock_guard lock(mutex_);
    now_ += seconds;
}

void VirtualClock::setNow(double seconds)
{
    std::lock_guard lock(mutex_);
    // A value equal to the current time is accepted, so jumping to a deadline that is already now
    // does not throw.
    if (seconds < now_) {
        throw std::invalid_argument("VirtualClock::setNow: time cannot go back to " + std::to_string(seconds));
    }
    now_ = seconds;
}

} // namespace dispatch
