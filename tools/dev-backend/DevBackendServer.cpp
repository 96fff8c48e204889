#include "tools/dev-backend/DevBackendServer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace devbackend {

namespace {

std::string hostForURL(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

foundation::Result<std::unique_ptr<DevBackendServer>>
DevBackendServer::create(const ServerConfig& config, std::shared_ptr<ObjectStore> store,
                         std::shared_ptr<FileStore> files)
{
    using Outcome = foundation::Result<std::unique_ptr<DevBackendServer>>;
    if (config.port < 0 || config.port > 65535) {
        return Outcome::failure("port " + std::to_string(config.port) + " is outside 0 to 65535");
    }
    if (config.credentials.applicationId.empty() || config.credentials.clientKey.empty()) {
        return Outcome::failure("the application id and the client key must not be empty");
    }
    std::unique_ptr<DevBackendServer> server(new DevBackendServer(config.limits));
    // The library's default also sets SO_REUSEPORT, which lets a second server bind the same port
    // and silently take half of the connections; address reuse alone still allows a quick restart.
    server->server_.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    errno = 0;
    if (config.port == 0) {
        server->port_ = server->server_.bind_to_any_port(config.host);
    } else if (server->server_.bind_to_port(config.host, config.port)) {
        server->port_ = config.port;
    } else {
        server->port_ = -1;
    }
    if (server->port_ < 0) {
        std::string reason = errno ? std::strerror(errno) : "address not available";
        return Outcome::failure("cannot listen on " + config.host + ":" + std::to_string(config.port) + ": " +
                                reason);
    }
    server->baseURL_ = "http://" + hostForURL(config.host) + ":" + std::to_string(server->port_) + "/1/";
    server->handler_ = std::make_unique<RequestHandler>(
        config.credentials, server->baseURL_, config.maxBodyBytes, std::move(store), std::move(files));
    server->installRoutes(config);
    return Outcome(std::move(server));
}

DevBackendServer::~DevBackendServer()
{
    stop();
}

void DevBackendServer::installRoutes(const ServerConfig& config)
{
    using HandlerResponse = httplib::Server::HandlerResponse;
    auto* handler = handler_.get();
    server_.set_payload_max_length(config.maxBodyBytes);
    server_.set_pre_routing_handler(httplib::Server::HandlerWithResponse(
        [handler](const httplib::Request& request, httplib::Response& response) {
            return handler->screen(request, response) ? HandlerResponse::Handled : HandlerResponse::Unhandled;
        }));
    auto withoutBody = [handler](const httplib::Request& request, httplib::Response& response) {
        handler->handle(request, std::string(), response);
    };
    auto withBody = [handler](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader) {
        handler->handleWithBody(request, response, reader);
    };
    server_.Get(".*", withoutBody);
    server_.Options(".*", withoutBody);
    server_.Post(".*", withBody);
    server_.Put(".*", withBody);
    server_.Patch(".*", withBody);
    server_.Delete(".*", withBody);
    // Called for every answer of 400 and above, ours included: only a bodiless one is the library's.
    // A 416 stays bodiless: its status and Content-Range say it all.
    server_.set_error_handler(
        httplib::Server::HandlerWithResponse([handler](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty() || response.status == 416) {
                return HandlerResponse::Unhandled;
            }
            handler->describeLibraryError(response);
            return HandlerResponse::Handled;
        }));
    server_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            RequestHandler::sendError(response, {500, ErrorCode::internalError, "internal server error"});
        });
    if (config.logRequests) {
        server_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
            std::fprintf(stderr, "dev-backend: %s %s -> %d\n", request.method.c_str(), request.path.c_str(),
                         response.status);
        });
    }
}

bool DevBackendServer::run()
{
    runEntered_ = true;
    bool ok = stopRequested_ ? true : server_.listen_after_bind();
    runReturned_ = true;
    return ok;
}

void DevBackendServer::stop()
{
    stopRequested_ = true;
    // A stop that comes while run() is on its way into the accept loop must wait until the loop is
    // there, or the library would ignore it and the loop would never end.
    while (runEntered_ && !runReturned_ && !server_.is_running()) {
        std::this_thread::yield();
    }
    server_.stop();
    server_.endConnections();
}

} // namespace devbackend
