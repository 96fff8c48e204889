#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace foundation {

// Who may read a new file: only its owner (settings, tokens), or whoever the umask lets, like any file
// the user makes (screenshots, saved photos).
enum class FileAccess { ownerOnly, userDocument };

// Whole-file reads and durable replacement of small files (settings, tokens).
class File {
public:
    static Result<std::string> read(const std::filesystem::path& path);

    // 0666 less the process's umask: the mode a program's new document gets.
    static mode_t documentMode();

    // Replaces `path` so that a crash at any moment leaves either the old or the new content, never a
    // mix: 1. write a temporary file (a PartialFile) in the same folder and fsync it; 2. rename it over
    // `path`;
    // 3. fsync the folder so the rename itself is on disk. The folder is created when missing. On
    // failure the temporary file is removed and `path` is untouched.
    static Status writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                  FileAccess access = FileAccess::ownerOnly);
};

} // namespace foundation
