#pragma once

#include "platform/backend/ClientConfiguration.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>

namespace backend {

class Installation;
class Service;

// The process-wide backend client. The application starts it once, before any other backend call;
// queries, saves and file fetches made before that fail with a NotInitialized error.
class Client {
public:
    // Refused (with the reason) when already started, when the server is not an absolute http(s) URL
    // whose path ends in '/', or when the application id or client key is empty. The current
    // installation is loaded or created here; when its folder cannot be used there is none, which is
    // written to the console but does not fail the start.
    static foundation::Status initialize(ClientConfiguration configuration);
    static bool isInitialized();

    static std::shared_ptr<Service> service();
    static std::shared_ptr<Installation> currentInstallation();
    static std::filesystem::path dataDirectory();

    // Tests only: forget the started client so the next test can start its own.
    static void resetForTesting();
};

} // namespace backend
