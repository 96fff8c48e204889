#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devbackend {

// The files the backend serves, one per name, in a folder of their own. Names are restricted to a
// safe alphabet so that no name can reach outside the folder.
class FileStore {
public:
    // Creates the folder when it is missing.
    static foundation::Result<FileStore> open(const std::filesystem::path& directory);

    // Letters, digits, '.', '-' and '_', 1 to 128 characters, not starting with '.'.
    static bool isValidName(std::string_view name);
    // "image/jpeg" and "image/png" by extension, else "application/octet-stream".
    static std::string contentType(std::string_view name);

    // Replaces the file atomically: a reader sees the old bytes or the new, never a mix.
    foundation::Status write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    // The bytes, or nothing when there is no such file (or the name is not valid).
    foundation::Result<std::optional<std::string>> read(const std::string& name) const;
    bool contains(const std::string& name) const;

    const std::filesystem::path& directory() const { return directory_; }

private:
    explicit FileStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

    std::filesystem::path directory_;
};

} // namespace devbackend
