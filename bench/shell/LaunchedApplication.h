#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/InterfaceLoader.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
class Window;
} // namespace ui

namespace shellbench {

// The application object with its delegate, on a main queue with a virtual clock and with the
// interface descriptions read afresh (a new loader, no cached descriptions or images), ready for a front
// end to launch. Everything it made current is put back when it goes.
class ApplicationSandbox {
public:
    ApplicationSandbox();
    ~ApplicationSandbox();
    ApplicationSandbox(const ApplicationSandbox&) = delete;
    ApplicationSandbox& operator=(const ApplicationSandbox&) = delete;

    ui::Application& application() { return *application_; }
    dispatch::MainQueue& queue() { return *queue_; }
    dispatch::VirtualClock& clock() { return *clock_; }

private:
    std::shared_ptr<dispatch::VirtualClock> clock_;
    std::shared_ptr<dispatch::MainQueue> queue_;
    std::shared_ptr<dispatch::MainQueue> previousQueue_;
    std::shared_ptr<ui::InterfaceLoader> previousLoader_;
    std::shared_ptr<ui::Application> application_;
    std::shared_ptr<ui::Application> previousApplication_;
};

// The application launched as the headless front end launches it: the window made, launch and
// activation, in a sandbox.
class LaunchedApplication {
public:
    LaunchedApplication();
    ~LaunchedApplication();
    LaunchedApplication(const LaunchedApplication&) = delete;
    LaunchedApplication& operator=(const LaunchedApplication&) = delete;

    // Empty when the main interface loaded.
    const std::string& error() const { return error_; }
    dispatch::MainQueue& queue() { return sandbox_.queue(); }
    const ui::MainWindow& main() const { return main_; }
    ui::Window& window() { return *main_.window; }

    // Moves the clock frame by frame, letting background work answer in between as the headless front
    // end does, until `done` holds; false when `seconds` of virtual time pass first.
    bool runUntil(const std::function<bool()>& done, double seconds);
    // A tap in the middle of the frontmost view with this identifier; false when there is none.
    bool tap(const std::string& identifier);

private:
    ApplicationSandbox sandbox_;
    ui::MainWindow main_;
    std::string error_;
};

// Waits (in real time, within a bound) until no worker pool has work left: background work takes no
// virtual time in a benchmark, as in the headless front end.
void waitForBackgroundWork();

// The first view of type T under `view`, depth first, or null.
template <typename T> std::shared_ptr<T> findView(const std::shared_ptr<ui::View>& view);

} // namespace shellbench

#include "platform/ui/View.h"

namespace shellbench {

template <typename T> std::shared_ptr<T> findView(const std::shared_ptr<ui::View>& view)
{
    if (auto found = std::dynamic_pointer_cast<T>(view)) {
        return found;
    }
    for (const auto& child : view->subviews()) {
        if (auto found = findView<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace shellbench
