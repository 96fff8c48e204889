#pragma once

#include <chrono>
#include <mutex>

namespace dispatch {

// Monotonic time in seconds. The main queue reads every deadline from one of these, so tests and the
// headless runner can swap the real clock for a virtual one that moves only when told.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    double now() const override;

private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
public:
    double now() const override;
    // Moves time forward only; running the work that became due is the queue's job (MainQueue::runFor).
    void advance(double seconds);
    void setNow(double seconds);

private:
    mutable std::mutex mutex_;
    double now_ = 0.0;
};

} // namespace dispatch
