#pragma once

#include <filesystem>
#include <optional>

namespace services {

// Where the platform services keep their files. Environment variables point each one elsewhere, so
// tests and scripted runs never touch the user's own folders.
class ServiceFolders {
public:
    // The application's own state (remembered permission answers, review state, mail drafts): the
    // data folder of foundation::Paths.
    static std::filesystem::path data();

    // The photo library: WALLPAPERS_PHOTO_DIR, else the user's Pictures folder (xdg-user-dir PICTURES,
    // or ~/Pictures when that is not configured) with the subfolder "Wallpapers".
    static std::filesystem::path photos();

    // A folder that stands in for a mail handler: WALLPAPERS_OUTBOX_DIR when set and not empty.
    static std::optional<std::filesystem::path> outbox();
};

} // namespace services
