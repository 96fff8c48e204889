#pragma once

#include "bench/support/VirtualTimeSandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
class Window;
} // namespace ui

namespace shellbench {

// The application object with its delegate in a VirtualTimeSandbox, ready for a front end to launch.
// Everything it made current is put back when it goes.
class ApplicationSandbox {
public:
    ApplicationSandbox();
    ~ApplicationSandbox();
    ApplicationSandbox(const ApplicationSandbox&) = delete;
    ApplicationSandbox& operator=(const ApplicationSandbox&) = delete;

    ui::Application& application() { return *application_; }
    dispatch::MainQueue& queue() { return sandbox_.queue(); }
    dispatch::VirtualClock& clock() { return sandbox_.clock(); }

private:
    benchsupport::VirtualTimeSandbox sandbox_;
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
