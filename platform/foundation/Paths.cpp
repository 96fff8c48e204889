/*
 * Works out the application's folders from environment variables, falling back to folders under
 * the home directory. Nothing is created or checked on disk.
 */
#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace foundation {

namespace {

const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset.
    return value && *value ? value : nullptr;
}

// The XDG rules ignore a relative base directory.
std::filesystem::path xdgBase(const char* variable, const char* fallbackBelowHome)
{
    // For example, XDG_CONFIG_HOME=cfg is relative and so is ignored, giving ~/.config instead.
    if (const char* value = environment(variable); value && value[0] == '/') {
        return value;
    }
    return Paths::homeDirectory() / fallbackBelowHome;
}

} // namespace

std::filesystem::path Paths::homeDirectory()
{
    // HOME first, then the password database, then the temporary folder as a last resort.
    if (const char* home = environment("HOME")) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
        return entry->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}

std::filesystem::path Paths::configDirectory()
{
    if (const char* dir = environment("WALLPAPERS_CONFIG_DIR")) {
        return dir;
    }
    return xdgBase("XDG_CONFIG_HOME", ".config") / "wallpapers";
}

std::filesystem::path Paths::dataDirectory()
{
    if (const char* dir = environment("WALLPAPERS_DATA_DIR")) {
        return dir;
    }
    return xdgBase("XDG_DATA_HOME", ".local/share") / "wallpapers";
}

} // namespace foundation
