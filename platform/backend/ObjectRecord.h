#pragma once

#include "platform/backend/ACL.h"
#include "platform/backend/Date.h"
#include "platform/backend/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace backend {

// The plain data of one stored object, as services pass it around (an Object is a handle to one).
struct ObjectRecord {
    std::string className;
    std::optional<std::string> objectId;
    std::optional<Date> createdAt;
    std::optional<Date> updatedAt;
    std::optional<ACL> acl; // none: the field is not sent and the server applies its default
    Map values;

    bool operator==(const ObjectRecord&) const = default;
};

// Class names go into URL paths: letters, digits and '_', not starting with a digit, at most 128.
inline bool isValidClassName(std::string_view name)
{
    if (name.empty() || name.size() > 128 || (name.front() >= '0' && name.front() <= '9')) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace backend
