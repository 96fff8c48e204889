/*
 * Resolves the services' folders from environment variables first, falling back to the data folder
 * and to the user's Pictures folder, which is found once per process by asking xdg-user-dir.
 */
#include "platform/services/ServiceFolders.h"

#include "platform/foundation/Paths.h"
#include "platform/services/Subprocess.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace services {

namespace {

std::optional<std::filesystem::path> environmentPath(const char* name)
{
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    if (!value || !*value) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::filesystem::path picturesFolder()
{
    // xdg-user-dir answers the home folder itself for a directory that is not configured.
    static std::once_flag once;
    static std::filesystem::path pictures;
    // Runs once; later calls reuse the result even if the user's configuration changes meanwhile.
    std::call_once(once, [] {
        const auto home = foundation::Paths::homeDirectory();
        pictures = home / "Pictures";
        if (!Subprocess::isOnPath("xdg-user-dir")) {
            return;
        }
        Subprocess::Options options;
        options.captureOutput = true;
        auto outcome = Subprocess::run({"xdg-user-dir", "PICTURES"}, options);
        if (!outcome || outcome->exitStatus != 0) {
            return;
        }
        std::string answer = outcome->output;
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) {
            answer.pop_back();
        }
        const std::filesystem::path configured(answer);
        // A relative answer, or one that normalizes to the home folder itself, keeps the
        // home/Pictures fallback.
        if (configured.is_absolute() && configured.lexically_normal() != home.lexically_normal()) {
            pictures = configured;
        }
    });
    return pictures;
}

} // namespace

std::filesystem::path ServiceFolders::data()
{
    return foundation::Paths::dataDirectory();
}

std::filesystem::path ServiceFolders::photos()
{
    // The variable's folder is used as it is, without the Wallpapers subfolder.
    if (auto dir = environmentPath("WALLPAPERS_PHOTO_DIR")) {
        return *dir;
    }
    return picturesFolder() / "Wallpapers";
}

std::optional<std::filesystem::path> ServiceFolders::outbox()
{
    return environmentPath("WALLPAPERS_OUTBOX_DIR");
}

} // namespace services
