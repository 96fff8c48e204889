#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace backend {

class Service;

// What the client needs to reach the backend, plus the limits of its transport. Built with Builder.
struct ClientConfiguration {
    std::string applicationId;
    std::string clientKey;
    std::string server; // absolute http(s) URL whose path ends in '/', e.g. "https://host/1/"

    // Where the current installation's ids are kept. None: the application's data folder
    // (foundation::Paths::dataDirectory).
    std::optional<std::filesystem::path> dataDirectory;

    double connectTimeoutSeconds = 10.0;
    double timeoutSeconds = 60.0;
    // A transfer slower than this many bytes per second for this long is aborted.
    long lowSpeedBytesPerSecond = 1;
    double lowSpeedSeconds = 30.0;
    std::size_t maxResponseBytes = 64u * 1024u * 1024u;
    long maxRedirects = 5;

    // The transport. None: an HttpService over libcurl built from this configuration.
    std::shared_ptr<Service> service;

    class Builder;
};

class ClientConfiguration::Builder {
public:
    Builder& applicationId(std::string value);
    Builder& clientKey(std::string value);
    Builder& server(std::string url);
    Builder& dataDirectory(std::filesystem::path folder);
    Builder& connectTimeout(double seconds);
    Builder& timeout(double seconds);
    Builder& lowSpeedLimit(long bytesPerSecond, double seconds);
    Builder& maxResponseBytes(std::size_t bytes);
    Builder& maxRedirects(long count);
    Builder& service(std::shared_ptr<Service> transport);
    ClientConfiguration build() const { return configuration_; }

private:
    ClientConfiguration configuration_;
};

} // namespace backend
