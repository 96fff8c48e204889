#pragma once

#include "platform/foundation/Console.h"
#include "platform/foundation/Result.h"
#include "platform/services/ReachabilityProbe.h"
#include "platform/shell/FrameRenderer.h"
#include "platform/shell/HeadlessScript.h"
#include "platform/shell/ShellOptions.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dispatch {
class MainQueue;
class VirtualClock;
} // namespace dispatch

namespace ui {
class Application;
class View;
class Window;
} // namespace ui

namespace shell {

/*
 * The front end without a window. The main queue runs on a virtual clock, so animations, banners and
 * delays take no real time and every run sees the same frames; `wait` moves that clock in frame steps
 * (1/60 s), laying the window out after each, as a display would.
 *
 * Real background work (HTTP, decoding, file writes) runs on worker pools in real time. Before and
 * after every frame step the clock stands still until no pool has work left (bounded per `wait`) and
 * the answers have run, so background work takes no virtual time: a page that loads over the network
 * is on screen after one `wait` long enough for its animations.
 *
 * Console lines are echoed to standard output and kept for `expect console`. A failed command or
 * expectation reports the line and what was on screen (visible texts and the view tree) and ends the
 * run with status 1.
 */
class HeadlessRunner {
public:
    HeadlessRunner(ui::Application& application, ShellOptions options);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // The exit status: 0 when the launch (and the script) succeeded.
    int run();

    // Visible texts, then the view tree: what a failure message shows.
    static std::string describeScreen(ui::Window& window);

private:
    foundation::Status execute(const ScriptCommand& command);
    foundation::Status tap(const ScriptCommand& command);
    void swipe(SwipeDirection direction);
    void advance(double seconds);
    void settle(std::chrono::steady_clock::time_point limit);
    void afterInput();
    foundation::Status check(const ScriptCommand& command);
    void drainConsole();
    // The reachability the application sees from now on.
    void setNetwork(bool online);

    ui::Application& application_;
    ShellOptions options_;
    std::shared_ptr<dispatch::VirtualClock> clock_;
    std::shared_ptr<dispatch::MainQueue> queue_;
    std::shared_ptr<dispatch::MainQueue> previousQueue_;
    std::shared_ptr<ui::Window> window_;
    FrameRenderer renderer_;
    foundation::Console::Capture capture_;
    std::vector<std::string> consoleLines_;
    // The reachability source before the first `setNetwork`, put back at the end.
    std::optional<services::ReachabilityProbe::FlagsSource> previousNetwork_;
};

} // namespace shell
