/*
 * Reads the bundle's short version string into a static on the first call, guarded by call_once so
 * that concurrent first callers wait for one lookup. The counter lets tests confirm the dictionary
 * was read at most once.
 */
#include "core/AppVersion.h"

#include "platform/foundation/Bundle.h"

#include <atomic>
#include <mutex>

namespace {

std::once_flag versionOnce;
std::string version;
std::atomic<int> lookups{0};

} // namespace

const std::string& appVersion()
{
    std::call_once(versionOnce, [] {
        ++lookups;
        auto value = foundation::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
        if (value && value->is_string()) {
            version = value->get<std::string>();
        }
    });
    return version;
}

int appVersionLookupCount()
{
    return lookups.load();
}
