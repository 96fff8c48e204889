/*
 * Locates the application's resources folder and answers lookups in it. The process-wide bundle is
 * created lazily in a mutex-guarded shared pointer and can be swapped. defaultResourcesDirectory
 * passes the executable path from /proc/self/exe, together with the environment variable, to
 * resourcesDirectoryFor. infoDictionary parses Info.json once and keeps an empty object when that
 * fails. pathForResource builds a relative path, refuses one that would leave the folder, and
 * checks that a regular file exists.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace foundation {

namespace {

std::mutex mainMutex;
std::shared_ptr<Bundle> mainBundle;

// A resource name is a relative path that stays inside the resources folder.
bool staysInside(const std::filesystem::path& relative)
{
    // Empty, absolute and root-named paths are refused; checking each component also refuses
    // a/../../x, while a/./b passes.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
        return false;
    }
    for (const auto& piece : relative) {
        if (piece == "..") {
            return false;
        }
    }
    return true;
}

} // namespace

Bundle::Bundle(std::filesystem::path resourcesDirectory) : resourcesDirectory_(std::move(resourcesDirectory))
{
}

Bundle& Bundle::main()
{
    return *mainShared();
}

std::shared_ptr<Bundle> Bundle::mainShared()
{
    std::lock_guard lock(mainMutex);
    if (!mainBundle) {
        mainBundle = std::make_shared<Bundle>(defaultResourcesDirectory());
    }
    return mainBundle;
}

std::shared_ptr<Bundle> Bundle::setMain(std::shared_ptr<Bundle> bundle)
{
    std::lock_guard lock(mainMutex);
    // After the swap the parameter holds the old bundle, which is returned so a caller can restore
    // it.
    std::swap(mainBundle, bundle);
    return bundle;
}

std::filesystem::path Bundle::defaultResourcesDirectory()
{
    const char* fromEnvironment = std::getenv("WP_RESOURCES_DIR");
    std::error_code error;
    // When the link cannot be read, the empty executable path leaves only the environment value as
    // a candidate.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return resourcesDirectoryFor(error ? std::filesystem::path() : executable,
                                 fromEnvironment ? fromEnvironment : "");
}

std::filesystem::path Bundle::resourcesDirectoryFor(const std::filesystem::path& executable,
                                                    const std::filesystem::path& fromEnvironment)
{
    std::vector<std::filesystem::path> candidates;
    if (!executable.empty()) {
        const auto folder = executable.parent_path();
        candidates.push_back(folder / "resources");
        // For an executable at /opt/app/bin/wp this gives /opt/app/share/wallpapers once
        // lexically_normal folds the "..".
        candidates.push_back((folder / ".." / "share" / "wallpapers").lexically_normal());
    }
    if (!fromEnvironment.empty()) {
        candidates.push_back(fromEnvironment);
    }
    for (const auto& candidate : candidates) {
        std::error_code error;
        // The error_code overload makes an unreadable candidate count as absent instead of
        // throwing.
        if (std::filesystem::is_regular_file(candidate / "Info.json", error)) {
            return candidate;
        }
    }
    if (!fromEnvironment.empty()) {
        return fromEnvironment;
    }
    return candidates.empty() ? std::filesystem::path("resources") : candidates.front();
}

const nlohmann::json& Bundle::infoDictionary() const
{
    // call_once lets concurrent first callers share one parse. An early return still completes it,
    // so a failed read is never retried and info_ keeps its initial empty object.
    std::call_once(infoOnce_, [this] {
        const auto file = resourcesDirectory_ / "Info.json";
        auto contents = File::read(file);
        if (!contents) {
            Console::print("Bundle information could not be read: " + contents.error().message);
            return;
        }
        // With exceptions off, bad JSON comes back discarded. A valid array or number is refused
        // as well, so lookups only ever see an object.
        auto parsed = nlohmann::json::parse(*contents, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            Console::print("Bundle information in " + file.string() + " is not a JSON object");
            return;
        }
        info_ = std::move(parsed);
    });
    return info_;
}

std::optional<nlohmann::json> Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    const auto& info = infoDictionary();
    auto found = info.find(key);
    // A key explicitly set to null reads as absent.
    if (found == info.end() || found->is_null()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                             std::string_view subdirectory) const
{
    std::string fileName(name);
    if (!type.empty()) {
        // Both "png" and ".png" produce name.png.
        fileName += type.front() == '.' ? std::string(type) : "." + std::string(type);
    }
    const std::filesystem::path relative = std::filesystem::path(subdirectory) / fileName;
    // An empty name is refused even when a type is given, so ".png" on its own cannot be looked
    // up.
    if (name.empty() || !staysInside(relative)) {
        return std::nullopt;
    }
    const auto path = resourcesDirectory_ / relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path;
}

} // namespace foundation
