/*
 * Opens `count` raw connections to the port, each sending only a request line; a thread then adds
 * one header line to every connection every 250 ms until the destructor sets `stopping_` and joins
 * it.
 */
#include "tests/tools/SlowPeers.h"

#include <chrono>

namespace testsupport {

SlowPeers::SlowPeers(int port, int count, const std::string& fromAddress)
{
    for (int i = 0; i < count; ++i) {
        connections_.push_back(std::make_unique<RawConnection>(fromAddress, port));
        connections_.back()->send("GET /1/classes/Data HTTP/1.1\r\n");
    }
    dripping_ = std::thread([this] {
        for (int line = 0; !stopping_; ++line) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            for (auto& connection : connections_) {
                // Each round sends a new header name: X-Slow-0, then X-Slow-1, and so on.
                connection->send("X-Slow-" + std::to_string(line) + ": y\r\n");
            }
        }
    });
}

SlowPeers::~SlowPeers()
{
    stopping_ = true;
    // `connections_` is destroyed only after this join, so the thread never sends on a destroyed
    // connection.
    dripping_.join();
}

} // namespace testsupport
