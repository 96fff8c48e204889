#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <string>

namespace devbackend {

// Where a connection stands, as a stop sees it: one still arriving or lingering is cut at once, one
// being answered is given time to finish.
enum class ConnectionPhase { arriving, answering, lingering };

// One accepted connection as the library reads and writes it. Every wait for the socket ends after
// the socket timeout; while the request is still arriving, it also ends at the arrival deadline,
// after which the stream reads and writes nothing more (arrivalExpired() says so).
class ConnectionStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    ConnectionStream(socket_t socket, Clock::time_point arrivalDeadline, std::chrono::milliseconds timeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* data, size_t size) override;
    ssize_t write(const char* data, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

    const std::atomic<ConnectionPhase>& phase() const { return phase_; }
    bool arrivalExpired() const { return expired_; }
    // Writes `bytes` whatever the phase: the server's own answer when the library could give none.
    void writeFinal(const std::string& bytes);
    // Closes the sending side, then reads and drops what the peer still sends until it closes too
    // or `until` passes.
    void linger(Clock::time_point until);

private:
    // Waits for `events` on the socket; false on timeout, error or an expired arrival.
    bool wait(short events) const;
    bool sendAll(const char* data, size_t size);

    socket_t socket_;
    Clock::time_point arrivalDeadline_;
    std::chrono::milliseconds timeout_;
    std::atomic<ConnectionPhase> phase_{ConnectionPhase::arriving};
    mutable bool expired_ = false;
    std::array<char, 4096> buffer_{};
    size_t begin_ = 0;
    size_t end_ = 0;
};

} // namespace devbackend
