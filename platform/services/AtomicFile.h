#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string_view>

namespace services {

/*
 * New files that are either absent or complete, never half written, and never written over an earlier
 * one (replacing a file is foundation::File::writeAtomically).
 *
 * 1. The bytes go to a hidden temporary file (a foundation::PartialFile) in the target folder, which is
 * flushed to the disk (fsync) before it gets its real name, so a crash or a full disk leaves no torn file
 * behind.
 * 2. The temporary gets its name with link() (or a no-replace rename where the file system has no
 *    hard links), which fails instead of overwriting; on a clash the next numbered name is tried, so
 *    concurrent writers never lose each other's files.
 * 3. The folder itself is flushed afterwards so that the new name survives a crash.
 */
class AtomicFile {
public:
    // Writes `bytes` as folder/stem.extension, or folder/stem-2.extension, -3 and so on when taken.
    // The folder is created when missing. Returns the path written.
    static foundation::Result<std::filesystem::path> createUnique(const std::filesystem::path& folder,
                                                                  std::string_view stem,
                                                                  std::string_view extension,
                                                                  std::string_view bytes);
};

} // namespace services
