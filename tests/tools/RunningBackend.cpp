#include "tests/tools/RunningBackend.h"

#include <stdexcept>

namespace testsupport {

RunningBackend::RunningBackend(const std::filesystem::path& dataDirectory, std::size_t maxBodyBytes,
                               const devbackend::ConnectionLimits& limits)
{
    auto store = devbackend::ObjectStore::open(dataDirectory / "dev-backend.sqlite3");
    if (!store) {
        throw std::runtime_error(store.error().message);
    }
    auto files = devbackend::FileStore::open(dataDirectory / "files");
    if (!files) {
        throw std::runtime_error(files.error().message);
    }
    store_ = std::move(*store);
    files_ = std::make_shared<devbackend::FileStore>(std::move(*files));
    devbackend::ServerConfig config;
    // Port 0 asks the system for a free port; clients then connect to whatever `server_->port()`
    // reports.
    config.port = 0;
    config.credentials = {applicationId, clientKey};
    config.maxBodyBytes = maxBodyBytes;
    config.limits = limits;
    auto server = devbackend::DevBackendServer::create(config, store_, files_);
    if (!server) {
        throw std::runtime_error(server.error().message);
    }
    server_ = std::move(*server);
    // The thread captures the raw server pointer, not `this`; `server_` outlives the thread
    // because the destructor body joins it before members are destroyed.
    thread_ = std::thread([server = server_.get()] { server->run(); });
}

RunningBackend::~RunningBackend()
{
    stop();
}

void RunningBackend::stop()
{
    // The server is told to stop first, so that `run()` can return and the join below ends.
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

httplib::Client RunningBackend::bareClient() const
{
    httplib::Client client("127.0.0.1", server_->port());
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    return client;
}

httplib::Client RunningBackend::client() const
{
    auto client = bareClient();
    // Same timeouts as `bareClient`, plus the application id and client key the constructor gave
    // the server.
    client.set_default_headers({{"X-Application-Id", applicationId}, {"X-Client-Key", clientKey}});
    return client;
}

} // namespace testsupport
