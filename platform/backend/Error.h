#pragma once

#include <string>

namespace backend {

// Why a backend call failed. `code` is the server's error code when the server answered with one,
// otherwise the HTTP status, otherwise 0. `message` names the route and the reason, never header
// values, keys or the contents of what was sent.
struct Error {
    enum class Kind {
        Server,          // the server answered with a non-2xx status
        Transport,       // no answer: connection refused, DNS, TLS, aborted transfer
        Timeout,         // connect, overall or low-speed timeout
        TooLarge,        // the response body went over the configured limit
        InvalidResponse, // malformed JSON or a shape the protocol does not allow
        NotInitialized,  // no client was started
        InvalidRequest,  // the call itself could not be made (bad class name, limit, URL)
    };

    Kind kind = Kind::Transport;
    int code = 0;
    std::string message;

    const std::string& description() const { return message; }
};

} // namespace backend
