#pragma once

#include <chrono>
#include <string>

namespace testsupport {

// A bare TCP connection to a loopback port, from a chosen loopback address (127.0.0.2 is another
// peer than 127.0.0.1 to the server), for tests of what peers that misbehave do to a server.
class RawConnection {
public:
    // `receiveBuffer` > 0 shrinks the socket's receive buffer, so that a peer that stops reading
    // soon stalls the server's writes.
    RawConnection(const std::string& fromAddress, int port, int receiveBuffer = 0);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server has closed or cut the connection.
    bool send(const std::string& bytes);
    // Everything the server sends until it closes the connection or `within` passes.
    std::string readAll(std::chrono::milliseconds within);

private:
    int socket_ = -1;
};

} // namespace testsupport
