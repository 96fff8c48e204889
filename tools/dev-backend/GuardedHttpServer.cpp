/*
 * Runs each accepted socket through one guarded request. The registry admits the peer or refuses
 * it with a hand-built 503. An admitted connection gets one request processed by the library, a
 * 408 if the request came too late, and then a linger. Every path ends by shutting down and
 * closing the socket here.
 */
#include "tools/dev-backend/GuardedHttpServer.h"

#include "tools/dev-backend/ApiError.h"

#include <sys/socket.h>
#include <unistd.h>

namespace devbackend {

namespace {

// Builds a whole HTTP response by hand, with Connection: close, so it can be written straight to
// the socket when the library has no answer to give.
std::string rawAnswer(const ApiError& error, const char* reason)
{
    auto body = error.toJson().dump();
    return "HTTP/1.1 " + std::to_string(error.status) + " " + reason +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string seconds(std::chrono::milliseconds duration)
{
    // Trailing zeros are trimmed: 1500 ms gives "1.500000", which becomes "1.5 s".
    auto text = std::to_string(duration.count() / 1000.0);
    return text.substr(0, text.find_last_not_of('0') + 1) + " s";
}

} // namespace

GuardedHttpServer::GuardedHttpServer(const ConnectionLimits& limits)
    : limits_(limits), registry_(limits.connectionsPerPeer)
{
    new_task_queue = [threads = limits.workerThreads] { return new httplib::ThreadPool(threads); };
}

bool GuardedHttpServer::process_and_close_socket(socket_t socket)
{
    using Clock = ConnectionStream::Clock;
    // The arrival deadline counts from when this worker takes the socket over.
    ConnectionStream stream(socket, Clock::now() + limits_.requestArrival, limits_.socketTimeout);
    std::string peer;
    int port = 0;
    stream.get_remote_ip_and_port(peer, port);
    auto admission = registry_.admit(socket, peer, stream.phase());
    bool served = false;
    // Any admission other than these two closes the socket with nothing written.
    if (admission == ConnectionRegistry::Admission::peerAtLimit) {
        // Not lingered over: a peer past its limit gets no more of the server's time.
        stream.writeFinal(rawAnswer({503, ErrorCode::tooManyConnections,
                                     "too many connections from " + peer + ": at most " +
                                         std::to_string(limits_.connectionsPerPeer) + " at once"},
                                    "Service Unavailable"));
    } else if (admission == ConnectionRegistry::Admission::admitted) {
        // One request per connection: an idle kept-alive connection would hold a worker thread, and a
        // refused body left unread must not be taken for the next request.
        bool closedByPeer = false;
        served = process_request(stream, true, closedByPeer, nullptr);
        // Once arrival has expired the stream writes nothing through the library, so the 408 goes
        // out through writeFinal.
        if (stream.arrivalExpired()) {
            stream.writeFinal(
                rawAnswer({408, ErrorCode::badRequest,
                           "the request did not arrive whole within " + seconds(limits_.requestArrival)},
                          "Request Timeout"));
        }
        stream.linger(Clock::now() + limits_.linger);
        // Released only after the linger, so the peer's count still includes a connection that is
        // being drained.
        registry_.release(socket);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return served;
}

} // namespace devbackend
