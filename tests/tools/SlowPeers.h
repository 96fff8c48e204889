#pragma once

#include "tests/tools/RawConnection.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Connections from one peer that send the start of a request and then one more header line every
// quarter of a second, never finishing: each is always just inside any per-read timeout.
class SlowPeers {
public:
    SlowPeers(int port, int count, const std::string& fromAddress = "127.0.0.2");
    ~SlowPeers();
    SlowPeers(const SlowPeers&) = delete;
    SlowPeers& operator=(const SlowPeers&) = delete;

    std::vector<std::unique_ptr<RawConnection>>& connections() { return connections_; }

private:
    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::atomic<bool> stopping_{false};
    std::thread dripping_;
};

} // namespace testsupport
