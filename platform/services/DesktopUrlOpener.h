#pragma once

#include "platform/services/UrlOpenPolicy.h"
#include "platform/services/UrlOpener.h"

#include <filesystem>
#include <functional>
#include <string>

namespace services {

// Opens what the scheme policy accepts with the desktop's opener program (xdg-open), started without
// a shell on a background thread; success means the opener ran and exited with status 0.
class DesktopUrlOpener : public UrlOpener {
public:
    using FolderSource = std::function<std::filesystem::path()>;

    // By default the opener is "xdg-open" and the photo library is the current album's folder.
    DesktopUrlOpener();
    DesktopUrlOpener(std::string openerProgram, FolderSource photoFolder);

    bool canOpenURL(std::string_view url) const override;
    void openURL(std::string_view url, Completion completion) override;

    UrlOpenDecision decide(std::string_view url) const;

private:
    std::string opener_;
    FolderSource photoFolder_;
};

} // namespace services
