/*
 * Copies the machine field out of a zeroed uname record and replaces each non-ASCII byte with '?'.
 */
#include "core/DeviceModel.h"

#include "platform/foundation/DeviceInfo.h"

#include <cstring>
#include <sys/utsname.h>

std::string deviceModelIdentifier()
{
    struct utsname systemInfo;
    std::memset(&systemInfo, 0, sizeof systemInfo);
    (void)foundation::DeviceInfo::uname(&systemInfo);

    // strnlen stops at the end of the field, so a field without a terminating NUL is still read
    // within bounds.
    const std::size_t length = strnlen(systemInfo.machine, sizeof systemInfo.machine);
    std::string identifier(systemInfo.machine, length);
    for (char& c : identifier) {
        if (static_cast<unsigned char>(c) > 0x7f) {
            c = '?';
        }
    }
    return identifier;
}
