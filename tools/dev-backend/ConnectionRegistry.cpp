/*
 * Tracks open sockets, with their peer and phase, under one mutex, and counts each peer's
 * connections to decide admission. `release` removes a socket and wakes a waiting `stop`. `stop`
 * refuses new admissions, then repeatedly shuts down sockets that are not being answered until all
 * are released or the grace period ends, and finally shuts down every remaining socket.
 */
#include "tools/dev-backend/ConnectionRegistry.h"

#include <algorithm>
#include <sys/socket.h>

namespace devbackend {

ConnectionRegistry::Admission ConnectionRegistry::admit(socket_t socket, const std::string& peer,
                                                        const std::atomic<ConnectionPhase>& phase)
{
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return Admission::stopping;
    }
    // `operator[]` starts a new peer's count at zero.
    auto& held = perPeer_[peer];
    if (held >= connectionsPerPeer_) {
        return Admission::peerAtLimit;
    }
    ++held;
    open_[socket] = {peer, &phase};
    return Admission::admitted;
}

void ConnectionRegistry::release(socket_t socket)
{
    std::lock_guard lock(mutex_);
    auto entry = open_.find(socket);
    if (entry == open_.end()) {
        return;
    }
    auto held = perPeer_.find(entry->second.peer);
    // When a peer's count reaches zero its entry is removed, so the map holds only peers with open
    // connections.
    if (--held->second == 0) {
        perPeer_.erase(held);
    }
    open_.erase(entry);
    released_.notify_all();
}

// Takes no lock of its own; its only caller, `stop`, holds `mutex_` across each call.
void ConnectionRegistry::cut(bool answeringToo)
{
    for (const auto& [socket, entry] : open_) {
        if (answeringToo || *entry.phase != ConnectionPhase::answering) {
            // Wakes the thread waiting on the socket; that thread still closes it.
            ::shutdown(socket, SHUT_RDWR);
        }
    }
}

void ConnectionRegistry::stop(std::chrono::milliseconds grace)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + grace;
    std::unique_lock lock(mutex_);
    stopping_ = true;
    // An answer that ends meanwhile moves on to lingering, which is cut on the next round.
    while (!open_.empty() && Clock::now() < deadline) {
        cut(false);
        // Each round waits at most 50 ms, so a connection that moves from answering to lingering
        // is cut on the next pass even if nothing is released.
        released_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
    }
    // Runs after the deadline passes or once nothing is open; in the latter case `open_` is empty
    // and nothing is cut.
    cut(true);
}

} // namespace devbackend
