#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/ScreenProfile.h"

#include <filesystem>
#include <optional>
#include <string>

namespace shell {

// The command line of the application binary.
struct ShellOptions {
    // Print usage() and exit successfully; nothing else runs.
    bool help = false;
    bool headless = false;
    std::optional<std::filesystem::path> script;
    // Headless: the network counts as offline from the start, until a script says `network online`.
    bool offline = false;
    ui::ScreenProfile profile = ui::ScreenProfile::phone();
    // Window front end: write the first frame drawn with content to this PNG file.
    std::optional<std::filesystem::path> screenshot;
    // Window front end: quit once the first frame is on screen (and written, with --screenshot).
    bool quitAfterFirstFrame = false;
    // Window front end: pixels per point; by default the largest that fits the display, at most the
    // profile's own.
    std::optional<double> windowScale;

    // Fails with a message naming the argument it does not understand.
    static foundation::Result<ShellOptions> parse(int argc, char* argv[]);
    // The options, one a line, for --help and for a command line that parse refused.
    static const char* usage();
};

} // namespace shell
