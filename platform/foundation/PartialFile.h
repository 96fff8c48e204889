#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

/*
 * Names for the temporary files that atomic writes fill before renaming them, so that those a killed
 * process leaves behind can be told apart and removed.
 *
 * 1. A temporary is named ".wallpapers-partial-<pid>-<what>-XXXXXX" (a mkstemp pattern): hidden, ours,
 *    and saying which process writes it.
 * 2. removeStale deletes the temporaries in a folder whose process is gone. One whose process still
 *    runs (this one, another instance) is left alone, and so is every other file.
 */
class PartialFile {
public:
    // The mkstemp pattern for a temporary of this process in `folder`.
    static std::string pattern(const std::filesystem::path& folder, std::string_view what);

    // The temporaries removed; a missing or unreadable folder removes nothing.
    static std::vector<std::filesystem::path> removeStale(const std::filesystem::path& folder);
};

} // namespace foundation
