#pragma once

#include "platform/foundation/Result.h"
#include "tools/dev-backend/ConnectionLimits.h"
#include "tools/dev-backend/FileStore.h"
#include "tools/dev-backend/GuardedHttpServer.h"
#include "tools/dev-backend/ObjectStore.h"
#include "tools/dev-backend/RequestHandler.h"

#include <atomic>
#include <cstddef>
#include <httplib.h>
#include <memory>
#include <string>

namespace devbackend {

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 1337; // 0 picks a free port
    Credentials credentials;
    std::size_t maxBodyBytes = 1024 * 1024;
    bool logRequests = false; // method, path and status on standard error; never headers
    ConnectionLimits limits;
};

// The development backend on a socket: binds at creation (so the port is known before it serves),
// serves on the thread that calls run(), and stops from any thread.
class DevBackendServer {
public:
    static foundation::Result<std::unique_ptr<DevBackendServer>>
    create(const ServerConfig& config, std::shared_ptr<ObjectStore> store, std::shared_ptr<FileStore> files);
    ~DevBackendServer();
    DevBackendServer(const DevBackendServer&) = delete;
    DevBackendServer& operator=(const DevBackendServer&) = delete;

    int port() const { return port_; }
    // "http://HOST:PORT/1/", the base every route and file URL is under.
    const std::string& baseURL() const { return baseURL_; }

    // Serves until stop(); false when the accept loop failed. Call once.
    bool run();
    // Safe from any thread and before run() has started. Answers under way may finish within the
    // limits' stop grace; every other connection is cut at once.
    void stop();

private:
    explicit DevBackendServer(const ConnectionLimits& limits) : server_(limits) {}
    void installRoutes(const ServerConfig& config);

    GuardedHttpServer server_;
    std::unique_ptr<RequestHandler> handler_;
    int port_ = 0;
    std::string baseURL_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> runEntered_{false};
    std::atomic<bool> runReturned_{false};
};

} // namespace devbackend
