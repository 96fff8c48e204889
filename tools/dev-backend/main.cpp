// dev-backend: the development backend. Prints one line with its base URL once it accepts
// connections, then serves until SIGINT or SIGTERM.
#include "app/AppSettings.h"
#include "tools/dev-backend/DevBackendServer.h"
#include "tools/dev-backend/SampleDataSeeder.h"
#include "tools/dev-backend/ServerOptions.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

int fail(const std::string& message)
{
    std::cerr << "dev-backend: " << message << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace devbackend;
    auto options = ServerOptions::parse(
        std::vector<std::string>(argv + 1, argv + argc), std::string(settings::backendApplicationId),
        std::string(settings::backendClientKey), ServerOptions::standardDataDirectory());
    if (!options) {
        std::cerr << "dev-backend: " << options.error().message << "\n" << ServerOptions::usage;
        return 2;
    }
    if (options->help) {
        std::cout << ServerOptions::usage;
        return 0;
    }

    std::error_code error;
    std::filesystem::create_directories(options->dataDirectory, error);
    if (error) {
        return fail("cannot create the data folder " + options->dataDirectory.string() + ": " +
                    error.message());
    }
    auto store = ObjectStore::open(options->dataDirectory / "dev-backend.sqlite3");
    if (!store) {
        return fail(store.error().message);
    }
    auto files = FileStore::open(options->dataDirectory / "files");
    if (!files) {
        return fail(files.error().message);
    }
    auto sharedStore = std::shared_ptr<ObjectStore>(std::move(*store));
    auto sharedFiles = std::make_shared<FileStore>(std::move(*files));
    if (options->seed) {
        auto seeded = SampleDataSeeder::seed(*sharedStore, *sharedFiles);
        if (!seeded) {
            return fail("seeding failed: " + seeded.error().message);
        }
        std::cerr << "dev-backend: "
                  << (*seeded ? "seeded " + std::to_string(*seeded) + " sample wallpapers"
                              : std::string("sample wallpapers already seeded"))
                  << "\n";
    }

    // From here on the signals are taken by sigwait on this thread alone: every thread started
    // later inherits the mask, so none of them is interrupted by a stop request. (Before, the
    // default action ends the process, which seeding survives: its files are replaced atomically and
    // its objects written in one transaction.)
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ServerConfig config;
    config.host = options->host;
    config.port = options->port;
    config.credentials = {options->applicationId, options->clientKey};
    config.logRequests = true;
    auto server = DevBackendServer::create(config, sharedStore, sharedFiles);
    if (!server) {
        return fail(server.error().message);
    }
    std::cout << "dev-backend: listening on " << (*server)->baseURL() << std::endl;

    bool served = true;
    auto mainThread = pthread_self();
    std::thread listener([&] {
        served = (*server)->run();
        // Wakes the sigwait below when serving ends on its own.
        pthread_kill(mainThread, SIGUSR1);
    });
    int received = 0;
    sigwait(&signals, &received);
    (*server)->stop();
    listener.join();
    if (received != SIGUSR1) {
        std::cerr << "dev-backend: stopped\n";
    }
    return served ? 0 : fail("serving failed");
}
