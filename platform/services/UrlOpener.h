#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace services {

// Hands URLs to the desktop. The application object routes its openURL and canOpenURL through the
// current opener once `install` has run (setCurrent installs too); tests install a RecordingUrlOpener
// instead of the DesktopUrlOpener.
class UrlOpener {
public:
    // Whether the URL was opened; always called on the main queue, never before openURL returns.
    using Completion = std::function<void(bool success)>;

    virtual ~UrlOpener() = default;

    virtual bool canOpenURL(std::string_view url) const = 0;
    virtual void openURL(std::string_view url, Completion completion) = 0;

    // The process-wide opener; the first use makes a DesktopUrlOpener. Returns the one replaced.
    static std::shared_ptr<UrlOpener> current();
    static std::shared_ptr<UrlOpener> setCurrent(std::shared_ptr<UrlOpener> opener);

    // Makes the application object open URLs through the current opener (the program entry calls it).
    static void install();
};

} // namespace services
