/*
 * Turns the command line into ServerOptions. It starts from the defaults passed in and stops at
 * the first unknown flag, missing value or bad port. Each flag that takes a value consumes the
 * next argument. standardDataDirectory derives the default data folder from the environment, and
 * parse refuses to finish without some data folder.
 */
#include "tools/dev-backend/ServerOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace devbackend {

foundation::Result<ServerOptions> ServerOptions::parse(const std::vector<std::string>& arguments,
                                                       const std::string& defaultApplicationId,
                                                       const std::string& defaultClientKey,
                                                       const std::filesystem::path& defaultDataDirectory)
{
    using Outcome = foundation::Result<ServerOptions>;
    ServerOptions options;
    options.applicationId = defaultApplicationId;
    options.clientKey = defaultClientKey;
    options.dataDirectory = defaultDataDirectory;
    // Flags are read left to right, so a repeated flag ends with its last value.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& flag = arguments[i];
        if (flag == "--seed") {
            options.seed = true;
            continue;
        }
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            continue;
        }
        bool takesValue = flag == "--port" || flag == "--data" || flag == "--host" || flag == "--app-id" ||
                          flag == "--client-key";
        if (!takesValue) {
            return Outcome::failure("unknown option " + flag);
        }
        // The next argument is taken as the value whatever it looks like, so "--data --seed" makes
        // "--seed" the folder. Only a missing or empty value is refused.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            return Outcome::failure(flag + " needs a value");
        }
        // The pre-increment consumes the value, so the loop does not read it again as a flag.
        const auto& value = arguments[++i];
        if (flag == "--port") {
            int port = -1;
            // The whole text must be digits. "80x" fails because end stops short, and "+80" fails
            // because from_chars takes no plus sign. "-1" parses but fails the range check, while
            // "0" is accepted and asks for any free port.
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                return Outcome::failure("--port needs a number from 0 to 65535, not " + value);
            }
            options.port = port;
        } else if (flag == "--data") {
            options.dataDirectory = value;
        } else if (flag == "--host") {
            options.host = value;
        } else if (flag == "--app-id") {
            options.applicationId = value;
        } else {
            options.clientKey = value;
        }
    }
    // An empty folder can only come from the default here, when standardDataDirectory found
    // neither variable, because an empty --data value is refused above.
    if (options.dataDirectory.empty()) {
        return Outcome::failure("no data folder: give --data DIR");
    }
    return options;
}

std::filesystem::path ServerOptions::standardDataDirectory()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored and the HOME fallback is used.
    if (dataHome && *dataHome == '/') {
        return std::filesystem::path(dataHome) / "wallpapers" / "dev-backend";
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "wallpapers" / "dev-backend";
    }
    // The empty path means no folder was found, which parse rejects unless --data is given.
    return {};
}

} // namespace devbackend
