#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace foundation {

// Whole-file reads and durable replacement of small files (settings, tokens).
class File {
public:
    static Result<std::string> read(const std::filesystem::path& path);

    // Replaces `path` so that a crash at any moment leaves either the old or the new content, never a
    // mix: 1. write a temporary file (a PartialFile) in the same folder and fsync it; 2. rename it over
    // `path`;
    // 3. fsync the folder so the rename itself is on disk. The folder is created when missing. On
    // failure the temporary file is removed and `path` is untouched.
    static Status writeAtomically(const std::filesystem::path& path, std::string_view bytes);
};

} // namespace foundation
