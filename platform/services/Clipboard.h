#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The general clipboard. Text is always kept in-process, so the application can read back what it
// copied; where a desktop session and a clipboard tool are present (wl-copy under Wayland, xclip
// under X11) the text is handed to the desktop's clipboard too, on a background thread.
class Clipboard {
public:
    // Whether the text reached the desktop's clipboard; on the main queue.
    using Completion = std::function<void(bool handedToDesktop)>;

    static Clipboard& general();

    void setString(std::string text, Completion completion = {});
    std::optional<std::string> string() const;

    // The tool's command line for this session, or none (no session, or no tool on PATH).
    static std::optional<std::vector<std::string>> desktopCommand();

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
};

} // namespace services
