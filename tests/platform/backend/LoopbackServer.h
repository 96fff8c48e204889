#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace backend::testing {

/*
 * A scripted HTTP server on 127.0.0.1 for the failure cases a real backend does not produce: it
 * reads one request per connection and answers with whatever the test's handler returns, byte for
 * byte, including garbage, endless bodies and silence. Connections are served one at a time on one
 * thread; destruction wakes and ends everything.
 */
class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string target;                         // path and query
        std::map<std::string, std::string> headers; // names lowercased
        std::string body;
        std::string header(const std::string& name) const;
    };

    struct Answer {
        std::string bytes;            // sent first, as they are
        std::size_t endlessChunk = 0; // then this many bytes at a time until the client goes away
        bool stall = false;           // then nothing more until the client goes away
        bool closeAtOnce = false;     // close without sending anything

        static Answer json(int status, const std::string& body, const std::string& extraHeaders = "");
        static Answer raw(std::string bytes);
        static Answer silence();
        static Answer hangUp();
    };

    using Handler = std::function<Answer(const Request&)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string baseURL() const { return origin() + "/1/"; }
    std::vector<Request> requests() const;

private:
    void run();
    void serve(int client);
    bool waitReadable(int fd) const; // false when stopping

    Handler handler_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 with nothing listening (bound once, then released).
int closedLoopbackPort();

} // namespace backend::testing
