#include "tests/platform/backend/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace backend::testing {

namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127. Header names are
// stored lowercased, so lookups ignore case.
std::string lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Port 0 lets the kernel choose a free port, and getsockname then reads back which one it chose.
// Throws runtime_error if the socket cannot be created or bound.
int bindLoopback(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind to 127.0.0.1 failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL turns a peer that has closed into an
// error return instead of SIGPIPE. Returns false on any other error.
bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Returns an empty string when the header is missing, so a missing header and an empty value look
// the same.
std::string LoopbackServer::Request::header(const std::string& name) const
{
    auto found = headers.find(lower(name));
    return found == headers.end() ? std::string() : found->second;
}

// Each entry in extraHeaders must end in "\r\n" because it goes right before the blank line.
// Content-Length counts the body bytes, so a body of "{}" gives "Content-Length: 2". The reason
// phrase is always "Status".
LoopbackServer::Answer LoopbackServer::Answer::json(int status, const std::string& body,
                                                    const std::string& extraHeaders)
{
    Answer answer;
    answer.bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: application/json\r\n" +
                   "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                   extraHeaders + "\r\n" + body;
    return answer;
}

// Sends the bytes exactly as given, which lets a test serve a malformed response.
LoopbackServer::Answer LoopbackServer::Answer::raw(std::string bytes)
{
    Answer answer;
    answer.bytes = std::move(bytes);
    return answer;
}

// Sends nothing and holds the connection open until the client closes it or the server stops.
LoopbackServer::Answer LoopbackServer::Answer::silence()
{
    Answer answer;
    answer.stall = true;
    return answer;
}

// Closes the connection without writing anything.
LoopbackServer::Answer LoopbackServer::Answer::hangUp()
{
    Answer answer;
    answer.closeAtOnce = true;
    return answer;
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler))
{
    // Binds and listens before the thread starts, so clients can connect as soon as construction
    // returns. The backlog of 16 queues connections while one is being served.
    listener_ = bindLoopback(port_);
    if (::listen(listener_, 16) != 0) {
        ::close(listener_);
        throw std::runtime_error("listen failed");
    }
    int pipeEnds[2];
    // The pipe's read end is polled next to every socket; a byte written to it wakes the server
    // thread.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ::close(listener_);
        throw std::runtime_error("pipe failed");
    }
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    // Started last, so every descriptor that run() uses is already valid.
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    // The flag is set before the byte is written, so the woken poll sees the stop. The byte is
    // never read, so the pipe stays readable and every later wait in serve or run also returns
    // false.
    stopping_ = true;
    char byte = 1;
    [[maybe_unused]] auto ignored = ::write(wakeWrite_, &byte, 1);
    // Joined before the descriptors are closed, so the thread never uses a closed descriptor.
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    // Returns a copy taken under the lock, because the server thread adds to the list while tests
    // read it.
    std::lock_guard lock(mutex_);
    return requests_;
}

// Blocks with no timeout. Returns true only when fd has an event, the wake pipe is quiet and no
// stop was asked. A poll error or a wake-up returns false, and EINTR retries.
bool LoopbackServer::waitReadable(int fd) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    for (;;) {
        int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 && !(fds[1].revents & POLLIN) && !stopping_;
    }
}

// Serves one connection completely before accepting the next; a failed accept is skipped.
void LoopbackServer::run()
{
    while (waitReadable(listener_)) {
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            serve(client);
            ::close(client);
        }
    }
}

void LoopbackServer::serve(int client)
{
    std::string received;
    std::size_t headerEnd = std::string::npos;
    char buffer[16384];
    // Keeps reading until the head's terminating blank line has arrived; if the peer closes or the
    // server stops first, the connection is dropped unrecorded.
    while (headerEnd == std::string::npos) {
        if (!waitReadable(client)) {
            return;
        }
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        received.append(buffer, static_cast<std::size_t>(n));
        headerEnd = received.find("\r\n\r\n");
    }
    Request request;
    std::size_t lineEnd = received.find("\r\n");
    std::string requestLine = received.substr(0, lineEnd);
    std::size_t firstSpace = requestLine.find(' ');
    std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    // From "POST /1/classes HTTP/1.1", method is "POST" and target is "/1/classes".
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    for (std::size_t at = lineEnd + 2; at < headerEnd;) {
        std::size_t end = received.find("\r\n", at);
        std::string line = received.substr(at, end - at);
        // Splits at the first colon and trims leading spaces: "Content-Length:  12" is stored as
        // "content-length" with value "12". Lines without a colon are ignored.
        if (std::size_t colon = line.find(':'); colon != std::string::npos) {
            std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers[lower(line.substr(0, colon))] =
                valueStart == std::string::npos ? std::string() : line.substr(valueStart);
        }
        at = end + 2;
    }
    std::size_t contentLength = 0;
    if (auto length = request.header("content-length"); !length.empty()) {
        contentLength = std::stoul(length);
    }
    // Bytes already read past the head start the body, and more is read until Content-Length is
    // reached. A body with no length is whatever arrived with the head.
    request.body = received.substr(headerEnd + 4);
    while (request.body.size() < contentLength) {
        if (!waitReadable(client)) {
            return;
        }
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        request.body.append(buffer, static_cast<std::size_t>(n));
    }
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so a test sees the request even when the answer stalls
        // or never ends.
        requests_.push_back(request);
    }

    Answer answer = handler_(request);
    if (answer.closeAtOnce) {
        return;
    }
    if (!sendAll(client, answer.bytes.data(), answer.bytes.size())) {
        return;
    }
    // Writes chunks of 'x' until the server stops, the peer reports an error or hang-up, or a send
    // fails.
    if (answer.endlessChunk > 0) {
        std::string chunk(answer.endlessChunk, 'x');
        pollfd fds[2] = {{client, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
        while (!stopping_ && ::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN) &&
               !(fds[0].revents & (POLLERR | POLLHUP)) && sendAll(client, chunk.data(), chunk.size())) {
        }
        return;
    }
    if (answer.stall) {
        // Until the client gives up (its socket becomes readable with end of file) or the server stops.
        while (waitReadable(client)) {
            if (::recv(client, buffer, sizeof buffer, 0) <= 0) {
                return;
            }
        }
        return;
    }
    ::shutdown(client, SHUT_WR);
    // Let the client read everything before the socket closes.
    while (waitReadable(client) && ::recv(client, buffer, sizeof buffer, 0) > 0) {
    }
}

// Binds a kernel-chosen port and closes it at once, so the number returned has no listener and
// connections to it are expected to be refused.
int closedLoopbackPort()
{
    int port = 0;
    int fd = bindLoopback(port);
    ::close(fd);
    return port;
}

} // namespace backend::testing
