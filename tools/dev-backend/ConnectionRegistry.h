#pragma once

#include "tools/dev-backend/ConnectionStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace devbackend {

// The connections being served, by socket and by peer: admits a connection while its peer holds
// fewer than the limit, and cuts them all short on a stop. A socket is released before it is closed,
// so a cut never reaches a number the system has given to another connection.
class ConnectionRegistry {
public:
    enum class Admission { admitted, peerAtLimit, stopping };

    explicit ConnectionRegistry(std::size_t connectionsPerPeer) : connectionsPerPeer_(connectionsPerPeer) {}

    Admission admit(socket_t socket, const std::string& peer, const std::atomic<ConnectionPhase>& phase);
    void release(socket_t socket);
    // Admits nothing more. Connections still arriving or lingering are cut at once; those being
    // answered when every other is gone or `grace` has passed, whichever comes first.
    void stop(std::chrono::milliseconds grace);

private:
    struct Entry {
        std::string peer;
        const std::atomic<ConnectionPhase>* phase;
    };
    void cut(bool answeringToo);

    std::size_t connectionsPerPeer_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::map<socket_t, Entry> open_;
    std::map<std::string, std::size_t> perPeer_;
    bool stopping_ = false;
};

} // namespace devbackend
