/*
 * Holds the dev-backend settings with their built-in defaults and the usage text. parse overwrites
 * the defaults from the command line, and standardDataDirectory supplies the default data folder
 * that the caller hands to parse.
 */
#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace devbackend {

// The command line of dev-backend.
struct ServerOptions {
    // The loopback default means only this machine can connect unless --host says otherwise.
    std::string host = "127.0.0.1";
    // 0 is a valid value and asks the system for any free port.
    int port = 1337;
    // Left empty here; parse fills it from its default or from --data and fails if it stays empty.
    std::filesystem::path dataDirectory;
    bool seed = false;
    std::string applicationId;
    std::string clientKey;
    // parse still succeeds with this set, and the caller prints usage and exits instead of
    // serving.
    bool help = false;

    // The defaults named here must match the field initializers above and standardDataDirectory,
    // because nothing ties them together.
    static constexpr const char* usage =
        "usage: dev-backend [--port N] [--data DIR] [--seed] [--host ADDRESS] [--app-id ID] [--client-key "
        "KEY]\n"
        "  --port N          port to listen on, 0 for any free port (default 1337)\n"
        "  --data DIR        folder of the database and the stored files, created if missing\n"
        "                    (default $XDG_DATA_HOME/wallpapers/dev-backend)\n"
        "  --seed            load the sample wallpapers into class \"Data\" unless done before\n"
        "  --host ADDRESS    address to listen on (default 127.0.0.1)\n"
        "  --app-id ID       application id every request must carry (default: the build's setting)\n"
        "  --client-key KEY  client key every request must carry (default: the build's setting)\n";

    // `arguments` without the program name; the defaults fill what is not given.
    static foundation::Result<ServerOptions> parse(const std::vector<std::string>& arguments,
                                                   const std::string& defaultApplicationId,
                                                   const std::string& defaultClientKey,
                                                   const std::filesystem::path& defaultDataDirectory);
    // $XDG_DATA_HOME/wallpapers/dev-backend, or ~/.local/share/wallpapers/dev-backend.
    static std::filesystem::path standardDataDirectory();
};

} // namespace devbackend
