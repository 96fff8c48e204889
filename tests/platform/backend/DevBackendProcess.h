#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend::testing {

// The development backend run as a child process on a free loopback port, for integration tests.
// `start` gives none when the binary was not built (the tests then skip) and throws when it was built
// but does not come up. Destruction stops the child and reaps it.
class DevBackendProcess {
public:
    static constexpr const char* applicationId = "itestAppId0000000000000000000000000000000";
    static constexpr const char* clientKey = "itestClientKey000000000000000000000000000";

    static std::optional<std::filesystem::path> binary();
    static std::unique_ptr<DevBackendProcess> start(const std::filesystem::path& dataDirectory, bool seed);
    ~DevBackendProcess();
    DevBackendProcess(const DevBackendProcess&) = delete;
    DevBackendProcess& operator=(const DevBackendProcess&) = delete;

    const std::string& baseURL() const { return baseURL_; }
    // Sends `signal` and waits up to `within` for the process to end: its exit status, or none while
    // it still runs (destruction then kills it).
    std::optional<int> stop(int signal, std::chrono::milliseconds within);

private:
    DevBackendProcess() = default;
    int pid_ = -1;
    std::string baseURL_;
};

} // namespace backend::testing
