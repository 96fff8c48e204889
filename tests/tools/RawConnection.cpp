/*
 * Wraps one blocking IPv4 TCP socket for tests. The constructor binds it to a chosen local address
 * and connects it to 127.0.0.1. send writes the whole buffer or reports false, and readAll gathers
 * bytes until the peer closes or the deadline passes. Setup errors throw; later errors show up as
 * false or as a shorter result.
 */
#include "tests/tools/RawConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

sockaddr_in loopback(const std::string& address, int port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    // htons puts the port in network byte order; port 0 leaves the choice of local port to the
    // system.
    result.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &result.sin_addr) != 1) {
        throw std::invalid_argument("not an IPv4 address: " + address);
    }
    return result;
}

} // namespace

RawConnection::RawConnection(const std::string& fromAddress, int port, int receiveBuffer)
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (socket_ < 0) {
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    if (receiveBuffer > 0) {
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    auto from = loopback(fromAddress, 0);
    auto to = loopback("127.0.0.1", port);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        // errno is copied before close, which may overwrite it.
        auto reason = std::string(std::strerror(errno));
        ::close(socket_);
        throw std::runtime_error("cannot connect from " + fromAddress + " to port " + std::to_string(port) +
                                 ": " + reason);
    }
}

RawConnection::~RawConnection()
{
    ::close(socket_);
}

bool RawConnection::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of
        // SIGPIPE, which would end the test process.
        auto n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string RawConnection::readAll(std::chrono::milliseconds within)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + within;
    std::string received;
    char buffer[16384];
    while (true) {
        // Time left is recomputed on each pass, so the total wait stays within the limit. For
        // example, a 300 ms limit with 120 ms already spent leaves a 180 ms poll.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{socket_, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) {
            return received;
        }
        auto n = ::recv(socket_, buffer, sizeof buffer, 0);
        // Zero means the server closed the connection in order, and a negative value means a reset
        // or error. Either one ends the read with what has arrived so far.
        if (n <= 0) {
            return received;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace testsupport
