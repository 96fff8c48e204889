/*
 * Keeps text for the application and hands it to the desktop's clipboard. One shared instance
 * holds an in-process copy and an optional window clipboard, both under one mutex. setString
 * writes to the window clipboard when one is installed; otherwise it runs a desktop clipboard tool
 * on a worker thread. string() reads the window clipboard when one is installed, else the stored
 * copy. Completions are posted to the caller's main queue.
 */
#include "platform/services/Clipboard.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/services/Subprocess.h"
#include "platform/services/WindowClipboard.h"

#include <cstdlib>

namespace services {

namespace {

bool environmentSet(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value counts as unset, so a variable set to nothing selects no tool.
    return value && *value;
}

} // namespace

Clipboard& Clipboard::general()
{
    static Clipboard clipboard;
    return clipboard;
}

std::optional<std::vector<std::string>> Clipboard::desktopCommand()
{
    // Wayland is checked first, so a session with both variables set uses wl-copy when it is on
    // PATH, and falls back to xclip only when it is not.
    if (environmentSet("WAYLAND_DISPLAY") && Subprocess::isOnPath("wl-copy")) {
        return std::vector<std::string>{"wl-copy"};
    }
    if (environmentSet("DISPLAY") && Subprocess::isOnPath("xclip")) {
        return std::vector<std::string>{"xclip", "-selection", "clipboard"};
    }
    return std::nullopt;
}

void Clipboard::setWindowClipboard(std::shared_ptr<WindowClipboard> window)
{
    std::lock_guard lock(mutex_);
    window_ = std::move(window);
}

void Clipboard::setString(std::string text, Completion completion)
{
    std::shared_ptr<WindowClipboard> window;
    {
        std::lock_guard lock(mutex_);
        // The in-process copy is updated even while a window clipboard is installed; string()
        // returns it only once no window clipboard is installed.
        text_ = text;
        // The window pointer is copied under the lock and used after the lock is released, so
        // setText runs without mutex_ held and the shared_ptr keeps the window clipboard alive for
        // the call.
        window = window_;
    }
    // Captured on the calling thread, so the completion comes back to this thread's main queue
    // even when the work finishes on the worker.
    auto mainQueue = dispatch::MainQueue::currentShared();
    if (window) {
        const bool handed = window->setText(text);
        if (completion) {
            // Posted instead of called, so the completion never runs before setString returns.
            mainQueue->async([completion, handed] { completion(handed); });
        }
        return;
    }
    const auto command = desktopCommand();
    if (!command) {
        if (completion) {
            mainQueue->async([completion] { completion(false); });
        }
        return;
    }
    // The tools stay behind to serve the selection, so their output is not read (Subprocess).
    dispatch::WorkerPool::shared().async([command = *command, text = std::move(text), mainQueue,
                                          completion = std::move(completion)]() mutable {
        Subprocess::Options options;
        options.input = text;
        const auto outcome = Subprocess::run(command, options);
        // A failed launch and a nonzero exit both count as not handed.
        const bool handed = outcome && outcome->exitStatus == 0;
        if (completion) {
            mainQueue->async([completion = std::move(completion), handed] { completion(handed); });
        }
    });
}

std::optional<std::string> Clipboard::string() const
{
    std::shared_ptr<WindowClipboard> window;
    {
        std::lock_guard lock(mutex_);
        if (!window_) {
            return text_;
        }
        window = window_;
    }
    // Called outside the lock; the local shared_ptr copy keeps the window clipboard alive during
    // the call.
    return window->text();
}

} // namespace services
