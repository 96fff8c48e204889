#pragma once

#include "platform/foundation/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

/*
 * Starts a desktop helper program (opener, mail handler, clipboard tool) directly, never through a
 * shell: every element of argv reaches the program as exactly one argument, whatever it contains.
 *
 * 1. argv[0] is looked up on PATH; the child gets the process environment and no other descriptors
 *    than its three standard ones.
 * 2. Standard input gets `input` when given, else /dev/null. Standard output and error are collected
 *    only when asked: helpers that leave a daemon behind (clipboard tools, browsers started by an
 *    opener) keep inherited pipes open, and reading them would never end.
 * 3. `run` blocks until the child exits, so it belongs on a background thread.
 */
class Subprocess {
public:
    struct Options {
        std::optional<std::string> input;
        bool captureOutput = false;
        std::size_t maxOutputBytes = 64 * 1024;
    };
    struct Outcome {
        int exitStatus = 0;      // the exit code, or 128 + signal number for a child ended by a signal
        std::string output;      // standard output, when captured
        std::string errorOutput; // standard error, when captured
    };

    static foundation::Result<Outcome> run(const std::vector<std::string>& argv, const Options& options);
    static foundation::Result<Outcome> run(const std::vector<std::string>& argv)
    {
        return run(argv, Options{});
    }

    // Whether `program` names an executable file on PATH (or is such a path itself).
    static bool isOnPath(std::string_view program);
};

} // namespace services
