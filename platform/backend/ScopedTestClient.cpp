/*
 * Sets up and tears down the process-wide client for a test. The constructor makes a fresh
 * temporary data folder, resets any earlier client and initializes a new one on the given service.
 * The destructor resets again and deletes the folder. memory() recovers the concrete in-memory
 * service.
 */
#include "platform/backend/ScopedTestClient.h"

#include "platform/backend/Client.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace backend {

ScopedTestClient::ScopedTestClient(std::shared_ptr<Service> service) : service_(std::move(service))
{
    std::string pattern = (std::filesystem::temp_directory_path() / "wp-backend-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the path of the
    // folder it created.
    if (!mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    dataDirectory_ = pattern;
    Client::resetForTesting();
    auto status = Client::initialize(ClientConfiguration::Builder()
                                         .applicationId(applicationId)
                                         .clientKey(clientKey)
                                         .server(server)
                                         .dataDirectory(dataDirectory_)
                                         .service(service_)
                                         .build());
    if (!status) {
        throw std::logic_error("ScopedTestClient: " + status.error().message);
    }
}

ScopedTestClient::~ScopedTestClient()
{
    Client::resetForTesting();
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    std::filesystem::remove_all(dataDirectory_, ignored);
}

InMemoryService& ScopedTestClient::memory() const
{
    auto* memory = dynamic_cast<InMemoryService*>(service_.get());
    if (!memory) {
        throw std::logic_error("ScopedTestClient::memory: the client runs on another service");
    }
    return *memory;
}

} // namespace backend
