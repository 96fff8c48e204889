#pragma once

#include <optional>
#include <string>

namespace services {

// The clipboard of an open window, which the window system shares with every other application. The
// window front end installs one into Clipboard::general() while its window is open; it is used on the
// main thread only.
class WindowClipboard {
public:
    virtual ~WindowClipboard() = default;

    // Whether the window system took the text.
    virtual bool setText(const std::string& text) = 0;
    // None when the clipboard holds no text (it may hold text that another application copied).
    virtual std::optional<std::string> text() const = 0;
};

} // namespace services
