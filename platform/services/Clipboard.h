#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

class WindowClipboard;

/*
 * The general clipboard, the one place that talks to the desktop's clipboard: the share sheet copies
 * into it, text fields copy, cut and paste through it.
 *
 * - While a window is open, its clipboard (installed by the window front end) is the clipboard: text
 *   set goes to it at once, and text read is whatever it holds, also when another application copied
 *   it. Both happen on the main thread.
 * - Without a window, text is kept in-process, so the application reads back what it copied; where a
 *   desktop session and a clipboard tool are present (wl-copy under Wayland, xclip under X11) the text
 *   is handed to the desktop's clipboard too, on a background thread.
 */
class Clipboard {
public:
    // Whether the text reached the desktop's clipboard; on the main queue, never before setString returns.
    using Completion = std::function<void(bool handedToDesktop)>;

    static Clipboard& general();

    void setString(std::string text, Completion completion = {});
    std::optional<std::string> string() const;

    // The window front end's clipboard while its window is open; null when it closes.
    void setWindowClipboard(std::shared_ptr<WindowClipboard> window);

    // The tool's command line for this session, or none (no session, or no tool on PATH).
    static std::optional<std::vector<std::string>> desktopCommand();

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
    std::shared_ptr<WindowClipboard> window_;
};

} // namespace services
