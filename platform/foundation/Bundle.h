#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace foundation {

// The application's resources folder and its information dictionary (Info.json in that folder).
class Bundle {
public:
    explicit Bundle(std::filesystem::path resourcesDirectory);

    // The process-wide bundle, in defaultResourcesDirectory(). Replaceable (tests).
    static Bundle& main();
    static std::shared_ptr<Bundle> mainShared();
    static std::shared_ptr<Bundle> setMain(std::shared_ptr<Bundle> bundle);
    static std::filesystem::path defaultResourcesDirectory();
    // The first folder holding Info.json of: "resources" beside the executable (a build tree),
    // "../share/wallpapers" from the executable's folder (an installation), `fromEnvironment`
    // (WP_RESOURCES_DIR). When none holds it: `fromEnvironment` if set, else the build tree's folder,
    // so that the failure to read it names a place that was looked at.
    static std::filesystem::path resourcesDirectoryFor(const std::filesystem::path& executable,
                                                       const std::filesystem::path& fromEnvironment);

    const std::filesystem::path& resourcesDirectory() const { return resourcesDirectory_; }

    // The value of `key` in Info.json, or none. The file is read once; a missing or malformed file
    // counts as an empty dictionary and is reported once on the console.
    std::optional<nlohmann::json> objectForInfoDictionaryKey(std::string_view key) const;

    // The path of an existing resource file `name` (with `type` as its extension when given),
    // optionally inside `subdirectory`; none when there is no such file or the name leaves the folder.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type = {},
                                                         std::string_view subdirectory = {}) const;

private:
    const nlohmann::json& infoDictionary() const;

    std::filesystem::path resourcesDirectory_;
    mutable std::once_flag infoOnce_;
    mutable nlohmann::json info_ = nlohmann::json::object();
};

} // namespace foundation
