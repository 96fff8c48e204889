#pragma once

#include <chrono>
#include <cstddef>

namespace devbackend {

// What one connection may hold of the server. A peer is one remote address, whatever its ports.
struct ConnectionLimits {
    // The whole request (line, headers and body) must have arrived within this time of the
    // connection's start, however steadily it trickles in.
    std::chrono::milliseconds requestArrival{10'000};
    // Each read or write waits at most this long for the socket.
    std::chrono::milliseconds socketTimeout{5'000};
    // Connections of one peer served at once; more are refused at once with 503.
    std::size_t connectionsPerPeer = 16;
    // Threads serving connections; more than one peer may hold, so that a peer at its limit leaves
    // threads for the others.
    std::size_t workerThreads = 64;
    // After a stop, answers under way may finish for this long before their connections are cut.
    std::chrono::milliseconds stopGrace{2'000};
    // After an answer, what the peer still sends is read and dropped for at most this long, so that
    // an answer given before its request was read whole (a 401, a 413) is not lost to a reset.
    std::chrono::milliseconds linger{1'000};
};

} // namespace devbackend
