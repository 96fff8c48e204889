#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/InterfaceLoader.h"

#include <filesystem>
#include <memory>

namespace benchsupport {

// The built resources: WP_RESOURCES_DIR, or build/<folder>/resources beside build/<folder>/bench/<program>.
std::filesystem::path resourcesDirectory();

/*
 * What a benchmark of the application's screens runs in: the application's classes registered (once per
 * process), a main queue on a virtual clock that only the benchmark moves, bound to this thread, and an
 * interface loader that reads the built resources afresh (no descriptions or images cached from an
 * earlier run). Both are made current, and put back when it goes, once background work has finished and
 * animations are cancelled.
 */
class VirtualTimeSandbox {
public:
    VirtualTimeSandbox();
    ~VirtualTimeSandbox();
    VirtualTimeSandbox(const VirtualTimeSandbox&) = delete;
    VirtualTimeSandbox& operator=(const VirtualTimeSandbox&) = delete;

    dispatch::MainQueue& queue() { return *queue_; }
    dispatch::VirtualClock& clock() { return *clock_; }
    ui::InterfaceLoader& loader() { return *loader_; }

private:
    std::shared_ptr<dispatch::VirtualClock> clock_;
    std::shared_ptr<dispatch::MainQueue> queue_;
    std::shared_ptr<dispatch::MainQueue> previousQueue_;
    std::shared_ptr<ui::InterfaceLoader> loader_;
    std::shared_ptr<ui::InterfaceLoader> previousLoader_;
};

// Waits (in real time, within a bound) until no worker pool has work left: background work takes no
// virtual time in a benchmark, as in the headless front end.
void waitForBackgroundWork();

} // namespace benchsupport
