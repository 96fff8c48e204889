#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/utsname.h>

namespace foundation {

// What the device says about itself: the operating system's version and the kernel's `uname` record.
class DeviceInfo {
public:
    // The system's `uname` by default; tests install one that fails or fills in chosen fields.
    using UnameFunction = std::function<int(struct utsname*)>;
    static UnameFunction setUnameFunction(UnameFunction function);
    // Calls the installed function: 0 on success, -1 on failure (the record is then as it was).
    static int uname(struct utsname* record);

    // VERSION_ID of the OS release file (/etc/os-release, else /usr/lib/os-release), else its BUILD_ID,
    // else "unknown".
    static std::string systemVersion();
    static std::string systemVersionFrom(const std::filesystem::path& osReleaseFile);
    // The same, from the text of an OS release file.
    static std::string systemVersionFromText(std::string_view osRelease);
};

} // namespace foundation
