#pragma once

#include "tools/dev-backend/ConnectionLimits.h"
#include "tools/dev-backend/ConnectionRegistry.h"

#include <chrono>
#include <httplib.h>

namespace devbackend {

// The library's server with each connection held to ConnectionLimits: its request must arrive whole
// in time, its peer may hold only so many connections, and a stop ends every connection within the
// grace period whatever the peers do. The library keeps parsing, routing and answering.
class GuardedHttpServer : public httplib::Server {
public:
    explicit GuardedHttpServer(const ConnectionLimits& limits);

    // Cuts the connections short (see ConnectionRegistry::stop); call after httplib::Server::stop.
    void endConnections() { registry_.stop(limits_.stopGrace); }

private:
    bool process_and_close_socket(socket_t socket) override;

    ConnectionLimits limits_;
    ConnectionRegistry registry_;
};

} // namespace devbackend
