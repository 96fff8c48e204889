#pragma once

#include "tools/dev-backend/ApiError.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace devbackend {

// A request body read as one JSON object, or the refusal that says why it is not one. Parsing stops
// at the first value the store could not keep as sent: nesting past `maxDepth`, a number out of the
// range of a double (code 107), an integer beyond 64 signed bits (code 108).
struct RequestBody {
    nlohmann::json value;
    std::optional<ApiError> error;

    static RequestBody parse(const std::string& text, int maxDepth);
};

} // namespace devbackend
