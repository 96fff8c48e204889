#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace devbackend {

// The "code" of an error answer; docs/backend-protocol.md lists them with their HTTP statuses.
enum class ErrorCode {
    internalError = 1,
    unauthorized = 100,
    objectNotFound = 101,
    invalidQuery = 102,
    invalidClassName = 103,
    unknownRoute = 104,
    methodNotAllowed = 105,
    bodyTooLarge = 106,
    invalidJson = 107,
    invalidField = 108,
    badRequest = 109,
    tooManyConnections = 110,
};

// An error answer: HTTP status plus the body {"code": n, "error": "text"}.
struct ApiError {
    int status = 400;
    ErrorCode code = ErrorCode::badRequest;
    std::string message;

    nlohmann::json toJson() const { return {{"code", static_cast<int>(code)}, {"error", message}}; }
};

} // namespace devbackend
