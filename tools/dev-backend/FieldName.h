#pragma once

#include <string_view>

namespace devbackend {

// Class and field names: a letter, then letters, digits or '_', at most 128 characters in all.
inline bool isFieldName(std::string_view name)
{
    if (name.empty() || name.size() > 128) {
        return false;
    }
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

} // namespace devbackend
