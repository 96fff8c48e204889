/*
 * Keeps one process-wide client state behind a mutex: initialize checks the configuration, picks
 * the transport and loads the current installation, then publishes them together, and the
 * accessors read under the same lock. resetForTesting clears the state so another start is
 * allowed. Each accessor returns a shared_ptr copy, so a caller keeps the service alive even after
 * a reset drops the state's reference.
 */
#include "platform/backend/Client.h"

#include "platform/backend/HttpService.h"
#include "platform/backend/Installation.h"
#include "platform/backend/Service.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/Paths.h"

#include <curl/curl.h>
#include <mutex>

namespace backend {

namespace {

// Every field is read and written only while mutex is held; initialized is set last in initialize,
// after the other three.
struct State {
    std::mutex mutex;
    bool initialized = false;
    std::shared_ptr<Service> service;
    std::shared_ptr<Installation> installation;
    std::filesystem::path dataDirectory;
};

State& state()
{
    // A function-local static, so the state is built on first use and that construction is
    // thread-safe.
    static State instance;
    return instance;
}

foundation::Status checkServer(const std::string& server)
{
    CURLU* url = curl_url();
    if (!url) {
        return foundation::Status::failure("backend client: out of memory parsing the server URL");
    }
    std::string problem;
    if (curl_url_set(url, CURLUPART_URL, server.c_str(), 0) != CURLUE_OK) {
        problem = "is not an absolute URL";
    } else {
        char* scheme = nullptr;
        char* path = nullptr;
        char* host = nullptr;
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(url, CURLUPART_HOST, &host, 0);
        curl_url_get(url, CURLUPART_PATH, &path, 0);
        std::string schemeText = scheme ? scheme : "";
        std::string pathText = path ? path : "";
        if (schemeText != "http" && schemeText != "https") {
            problem = "must use http or https";
        } else if (!host || !*host) {
            problem = "has no host";
        } else if (pathText.empty() || pathText.back() != '/') {
            problem = "must have a path ending in '/'";
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(path);
    }
    curl_url_cleanup(url);
    if (!problem.empty()) {
        return foundation::Status::failure("backend client: server URL \"" + server + "\" " + problem);
    }
    return foundation::succeeded();
}

} // namespace

foundation::Status Client::initialize(ClientConfiguration configuration)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.initialized) {
        return foundation::Status::failure(
            "backend client: already initialized; it is started once per process");
    }
    if (configuration.applicationId.empty()) {
        return foundation::Status::failure("backend client: the application id is empty");
    }
    if (configuration.clientKey.empty()) {
        return foundation::Status::failure("backend client: the client key is empty");
    }
    // Every check runs before the state is touched, so a refused start leaves the client unstarted
    // and initialize may be called again.
    if (auto status = checkServer(configuration.server); !status) {
        return status;
    }
    std::filesystem::path dataDirectory =
        configuration.dataDirectory.value_or(foundation::Paths::dataDirectory());
    std::shared_ptr<Service> service = configuration.service;
    if (!service) {
        service = std::make_shared<HttpService>(configuration);
    }
    auto installation = Installation::load(dataDirectory);
    if (!installation) {
        foundation::Console::print("backend client: no current installation: " +
                                   installation.error().message);
    }
    s.service = std::move(service);
    s.installation = installation ? *installation : nullptr;
    s.dataDirectory = std::move(dataDirectory);
    s.initialized = true;
    return foundation::succeeded();
}

bool Client::isInitialized()
{
    std::lock_guard lock(state().mutex);
    return state().initialized;
}

std::shared_ptr<Service> Client::service()
{
    std::lock_guard lock(state().mutex);
    return state().service;
}

std::shared_ptr<Installation> Client::currentInstallation()
{
    std::lock_guard lock(state().mutex);
    return state().installation;
}

std::filesystem::path Client::dataDirectory()
{
    std::lock_guard lock(state().mutex);
    return state().dataDirectory;
}

void Client::resetForTesting()
{
    std::shared_ptr<Service> service;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        // Moving the service out leaves the state's pointer empty, so its last reference may end
        // up here rather than inside the lock.
        service = std::move(s.service);
        s.installation.reset();
        s.dataDirectory.clear();
        s.initialized = false;
    }
    // The service may join its threads on destruction; do that outside the lock.
    service.reset();
}

} // namespace backend
