#pragma once

#include <string>
#include <string_view>

namespace devbackend {

// Inputs quoted in error texts are cut short: an answer never grows with what the client sent.
inline std::string excerpt(std::string_view text)
{
    constexpr std::size_t limit = 64;
    return text.size() <= limit ? std::string(text) : std::string(text.substr(0, limit)) + "...";
}

} // namespace devbackend
