/*
 * Reads the operating system version from os-release text and lets tests replace the uname call.
 * valueOf scans line by line for an exact KEY= prefix, then strips trailing whitespace, one pair
 * of matching quotes and backslash escapes. systemVersionFromText prefers VERSION_ID over
 * BUILD_ID. The installed uname function sits behind a mutex and is copied out before it is
 * called.
 */
#include "platform/foundation/DeviceInfo.h"

#include "platform/foundation/File.h"

#include <mutex>
#include <optional>

namespace foundation {

namespace {

std::mutex unameMutex;
DeviceInfo::UnameFunction installedUname;

// One "KEY=value" line of the os-release format: the value may be quoted, with backslash escapes.
std::optional<std::string> valueOf(std::string_view text, std::string_view key)
{
    std::size_t start = 0;
    // The bound includes text.size(), so a last line without a newline is still read; after it,
    // start passes the end and the loop stops.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Requiring '=' right after the key keeps VERSION_ID from matching a line such as
        // VERSION_IDX=1.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') {
            continue;
        }
        std::string_view raw = line.substr(key.size() + 1);
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t')) {
            raw.remove_suffix(1);
        }
        // VERSION_ID="1.2" yields 1.2. A backslash keeps the character after it, so a quote
        // escaped by a backslash inside the value survives as a plain quote.
        if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
            raw = raw.substr(1, raw.size() - 2);
        }
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                ++i;
            }
            value += raw[i];
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

DeviceInfo::UnameFunction DeviceInfo::setUnameFunction(UnameFunction function)
{
    std::lock_guard lock(unameMutex);
    std::swap(installedUname, function);
    return function;
}

int DeviceInfo::uname(struct utsname* record)
{
    UnameFunction function;
    {
        std::lock_guard lock(unameMutex);
        // Copied under the lock and called outside it, so a slow function does not hold
        // unameMutex.
        function = installedUname;
    }
    return function ? function(record) : ::uname(record);
}

std::string DeviceInfo::systemVersionFromText(std::string_view osRelease)
{
    for (std::string_view key : {"VERSION_ID", "BUILD_ID"}) {
        // An empty VERSION_ID falls through to BUILD_ID.
        if (auto value = valueOf(osRelease, key); value && !value->empty()) {
            return *value;
        }
    }
    return "unknown";
}

std::string DeviceInfo::systemVersionFrom(const std::filesystem::path& osReleaseFile)
{
    auto text = File::read(osReleaseFile);
    return systemVersionFromText(text ? std::string_view(*text) : std::string_view());
}

std::string DeviceInfo::systemVersion()
{
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        // Only an unreadable file moves on to the next one; a readable file lacking both keys
        // gives "unknown".
        if (auto text = File::read(file)) {
            return systemVersionFromText(*text);
        }
    }
    return "unknown";
}

} // namespace foundation
