/*
 * Names temporary files after the process that writes them, and deletes those whose writer has
 * exited. pattern puts getpid() into the name. removeStale reads the pid back with writerOf and
 * asks the kernel, with kill(pid, 0), whether that process still exists.
 */
#include "platform/foundation/PartialFile.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace foundation {

namespace {

constexpr std::string_view prefix = ".wallpapers-partial-";

// The pid a temporary's name carries; none for any other name.
std::optional<pid_t> writerOf(std::string_view name)
{
    if (name.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    name.remove_prefix(prefix.size());
    pid_t pid = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The digits must be followed by '-'. ".wallpapers-partial-123-defaults-Ab12Cd" gives 123,
    // while ".wallpapers-partial-123" and ".wallpapers-partial-0-x" give none.
    if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-') {
        return std::nullopt;
    }
    return pid;
}

// Signal 0 sends nothing and only checks. Only ESRCH counts as gone, so any other failure keeps
// the file.
bool isRunning(pid_t pid)
{
    // EPERM: it runs, as someone else.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

std::string PartialFile::pattern(const std::filesystem::path& folder, std::string_view what)
{
    return (folder / (std::string(prefix) + std::to_string(::getpid()) + "-" + std::string(what) + "-XXXXXX"))
        .string();
}

std::vector<std::filesystem::path> PartialFile::removeStale(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> removed;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // An iteration error ends the loop, and the paths removed so far are still returned.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto& path = entries->path();
        auto writer = writerOf(path.filename().string());
        std::error_code ignored;
        if (writer && !isRunning(*writer) && entries->is_regular_file(ignored) &&
            std::filesystem::remove(path, ignored)) {
            removed.push_back(path);
        }
    }
    return removed;
}

} // namespace foundation
