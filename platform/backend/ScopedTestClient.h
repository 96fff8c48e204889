#pragma once

#include "platform/backend/InMemoryService.h"

#include <filesystem>
#include <memory>

namespace backend {

// For tests: starts the process-wide client on `service` (an InMemoryService by default) with its
// data folder in a fresh temporary folder, and on destruction forgets the client and removes the
// folder. Any client started before is forgotten first.
class ScopedTestClient {
public:
    explicit ScopedTestClient(std::shared_ptr<Service> service = std::make_shared<InMemoryService>());
    ~ScopedTestClient();
    ScopedTestClient(const ScopedTestClient&) = delete;
    ScopedTestClient& operator=(const ScopedTestClient&) = delete;

    static constexpr const char* applicationId = "testApplicationId0000000000000000000000000";
    static constexpr const char* clientKey = "testClientKey00000000000000000000000000000";
    static constexpr const char* server = "http://127.0.0.1:1/1/";

    const std::shared_ptr<Service>& service() const { return service_; }
    // The in-memory service; throws std::logic_error when another service was given.
    InMemoryService& memory() const;
    const std::filesystem::path& dataDirectory() const { return dataDirectory_; }

private:
    std::shared_ptr<Service> service_;
    std::filesystem::path dataDirectory_;
};

} // namespace backend
