#pragma once

#include "tools/dev-backend/DevBackendServer.h"

#include <filesystem>
#include <httplib.h>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

// A development backend on a free loopback port, serving on its own thread for one test (or
// suite), over the data folder it is given.
class RunningBackend {
public:
    static constexpr const char* applicationId = "testApplicationId";
    static constexpr const char* clientKey = "testClientKey";

    explicit RunningBackend(const std::filesystem::path& dataDirectory,
                            std::size_t maxBodyBytes = 1024 * 1024,
                            const devbackend::ConnectionLimits& limits = {});
    ~RunningBackend();
    RunningBackend(const RunningBackend&) = delete;
    RunningBackend& operator=(const RunningBackend&) = delete;

    // A client that sends the right application id and client key.
    httplib::Client client() const;
    // A client that sends no keys of its own.
    httplib::Client bareClient() const;

    devbackend::ObjectStore& store() { return *store_; }
    devbackend::FileStore& files() { return *files_; }
    const std::string& baseURL() const { return server_->baseURL(); }
    int port() const { return server_->port(); }
    // Stops the server and waits until it has stopped serving; the destructor does it otherwise.
    void stop();

private:
    std::shared_ptr<devbackend::ObjectStore> store_;
    std::shared_ptr<devbackend::FileStore> files_;
    std::unique_ptr<devbackend::DevBackendServer> server_;
    std::thread thread_;
};

} // namespace testsupport
