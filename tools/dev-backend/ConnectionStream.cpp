/*
 * Serves one accepted socket as a byte stream under two time limits: each wait on the socket lasts
 * at most `timeout_`, and while the phase is still arriving no wait runs past `arrivalDeadline_`.
 * Once that deadline ends a wait, `expired_` is set and later writes and waits fail. `read` fills
 * `buffer_` and hands out bytes from `begin_` to `end_` before touching the socket again. The
 * first write moves the phase from arriving to answering; `writeFinal` clears the expiry to send
 * one last answer; and `linger` half-closes the socket and drains its input until a deadline.
 */
#include "tools/dev-backend/ConnectionStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace devbackend {

namespace {

// The address `name` (getpeername or getsockname) gives for the socket, as text and port.
void addressOf(socket_t socket, int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The text starts zeroed, so a failed call or an unknown address family yields an empty ip and
    // port 0.
    char text[INET6_ADDRSTRLEN] = {};
    port = 0;
    if (name(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        if (address.ss_family == AF_INET) {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
            inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
            port = ntohs(v4.sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
            port = ntohs(v6.sin6_port);
        }
    }
    ip = text;
}

} // namespace

ConnectionStream::ConnectionStream(socket_t socket, Clock::time_point arrivalDeadline,
                                   std::chrono::milliseconds timeout)
    : socket_(socket), arrivalDeadline_(arrivalDeadline), timeout_(timeout)
{
}

bool ConnectionStream::wait(short events) const
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    auto until = Clock::now() + timeout_;
    bool arriving = phase_ == ConnectionPhase::arriving;
    // Example: with a 5 s timeout and the deadline 2 s away, the wait ends at the deadline; with
    // the deadline 8 s away, it ends after 5 s.
    if (arriving && arrivalDeadline_ <= until) {
        until = arrivalDeadline_;
    }
    while (!expired_) {
        auto left = duration_cast<milliseconds>(until - Clock::now()).count();
        if (left > 0) {
            pollfd entry{socket_, events, 0};
            int ready = ::poll(&entry, 1, static_cast<int>(left));
            if (ready > 0) {
                return true;
            }
            // On EINTR the loop retries against the same `until`, so an interrupted wait does not
            // restart its full timeout.
            if (ready < 0 && errno != EINTR) {
                return false;
            }
            if (ready != 0) {
                continue;
            }
        }
        // Only a wait cut short by the arrival deadline sets expiry; a plain timeout returns false
        // and leaves the stream usable.
        if (arriving && until == arrivalDeadline_) {
            expired_ = true;
        }
        return false;
    }
    return false;
}

bool ConnectionStream::is_readable() const
{
    // Bytes already buffered count as readable without polling the socket.
    return begin_ < end_ || wait(POLLIN);
}

bool ConnectionStream::is_writable() const
{
    return !expired_ && wait(POLLOUT);
}

ssize_t ConnectionStream::read(char* data, size_t size)
{
    if (begin_ == end_) {
        if (!wait(POLLIN)) {
            return -1;
        }
        ssize_t received;
        do {
            // Reads up to a whole buffer at once; bytes beyond what the caller asked for stay
            // between `begin_` and `end_` for later calls.
            received = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
        } while (received < 0 && errno == EINTR);
        if (received <= 0) {
            // 0 (peer closed) and negative results (error) are passed to the caller unchanged.
            return received;
        }
        begin_ = 0;
        end_ = static_cast<size_t>(received);
    }
    auto length = std::min(size, end_ - begin_);
    std::memcpy(data, buffer_.data() + begin_, length);
    begin_ += length;
    return static_cast<ssize_t>(length);
}

ssize_t ConnectionStream::write(const char* data, size_t size)
{
    if (expired_) {
        return -1;
    }
    auto arriving = ConnectionPhase::arriving;
    // Only arriving becomes answering; from the first write on, the arrival deadline no longer
    // shortens waits, and a stop's first cuts skip this socket.
    phase_.compare_exchange_strong(arriving, ConnectionPhase::answering);
    if (!wait(POLLOUT)) {
        return -1;
    }
    ssize_t sent;
    do {
        // With MSG_NOSIGNAL, writing to a closed peer returns an error instead of raising SIGPIPE.
        sent = ::send(socket_, data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

bool ConnectionStream::sendAll(const char* data, size_t size)
{
    while (size > 0) {
        ssize_t sent = write(data, size);
        // A result of 0 or -1 ends the loop; a partial send advances the pointer and retries with
        // the rest.
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void ConnectionStream::writeFinal(const std::string& bytes)
{
    // Clearing expiry lets an answer go out even after the arrival deadline has expired the
    // stream.
    expired_ = false;
    phase_ = ConnectionPhase::answering;
    sendAll(bytes.data(), bytes.size());
}

void ConnectionStream::linger(Clock::time_point until)
{
    phase_ = ConnectionPhase::lingering;
    ::shutdown(socket_, SHUT_WR);
    char scratch[16384];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd entry{socket_, POLLIN, 0};
        // Draining ends at the deadline, on a poll timeout or error, or when `recv` reports that
        // the peer closed or an error occurred.
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) {
            return;
        }
        if (::recv(socket_, scratch, sizeof scratch, 0) <= 0) {
            return;
        }
    }
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    addressOf(socket_, ::getpeername, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    addressOf(socket_, ::getsockname, ip, port);
}

} // namespace devbackend
