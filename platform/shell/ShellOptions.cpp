/*
 * Parses the application's command line into ShellOptions and holds the usage text printed for
 * --help and for a refused command line. parse walks the arguments once, left to right: flags set
 * fields, and the options that take a value consume the next argument. The first unknown or
 * malformed argument ends parsing with a failure that names it. Checks that involve two options
 * run after the loop, so --script and --offline may come before or after --headless.
 */
#include "platform/shell/ShellOptions.h"

#include <cstdlib>
#include <string_view>

namespace shell {

const char* ShellOptions::usage()
{
    return "usage: wallpapers [OPTION]...\n"
           "Browse, save and make wallpapers, in a window or headless.\n"
           "\n"
           "  --phone                   the phone's screen, 390 x 844 points (the default)\n"
           "  --tablet                  the tablet's screen\n"
           "  --scale PIXELS_PER_POINT  the window's starting scale, 0.25 to 4 (default: the largest that\n"
           "                            fits the display); the window can then be resized\n"
           "  --screenshot FILE         write the first frame drawn to a PNG file\n"
           "  --quit-after-first-frame  quit once the first frame is on screen\n"
           "  --headless                run without a window, on a virtual clock\n"
           "  --script FILE             with --headless: play a script (docs/headless-scripts.md)\n"
           "  --offline                 with --headless: start without a network\n"
           "  --help                    print this help and exit\n"
           "\n"
           "In the window, the mouse is the finger; Ctrl+Q quits.";
}

foundation::Result<ShellOptions> ShellOptions::parse(int argc, char* argv[])
{
    ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        // A null entry counts as the empty string, which matches no option and so fails as
        // unknown.
        const std::string_view argument = argv[i] ? argv[i] : "";
        // An option's value is the next argument, and only when it exists and is not null; each
        // value-taking branch checks this before reading argv[i + 1].
        const bool hasValue = i + 1 < argc && argv[i + 1];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--tablet") {
            // The last profile flag wins: "--tablet --phone" gives the phone.
            options.profile = ui::ScreenProfile::tablet();
        } else if (argument == "--phone") {
            options.profile = ui::ScreenProfile::phone();
        } else if (argument == "--offline") {
            options.offline = true;
        } else if (argument == "--quit-after-first-frame") {
            options.quitAfterFirstFrame = true;
        } else if (argument == "--scale") {
            // Enough for any display, and little enough that a frame stays within a bitmap's limits.
            char* end = nullptr;
            // Without a value, scale stays 0 and end stays null; the test below checks hasValue
            // first, so end is never read then.
            const double scale = hasValue ? std::strtod(argv[i + 1], &end) : 0;
            // The whole argument must be the number: strtod has to consume something and stop at
            // the terminator, so "2x" fails, and "0.1" parses but is out of range. The negated
            // range test also refuses NaN, since every comparison with it is false.
            if (!hasValue || end == argv[i + 1] || *end != '\0' || !(scale >= 0.25 && scale <= 4)) {
                return foundation::Result<ShellOptions>::failure("--scale needs a number from 0.25 to 4");
            }
            options.windowScale = scale;
            // Skips the value just consumed, so it is not read as an option.
            ++i;
        } else if (argument == "--script" || argument == "--screenshot") {
            if (!hasValue) {
                return foundation::Result<ShellOptions>::failure(std::string(argument) + " needs a file");
            }
            (argument == "--script" ? options.script : options.screenshot) = std::filesystem::path(argv[++i]);
        } else {
            return foundation::Result<ShellOptions>::failure("unknown argument \"" + std::string(argument) +
                                                             "\"");
        }
    }
    // Checked after the loop so order does not matter: "--script s --headless" passes, "--script
    // s" alone fails.
    if (options.script && !options.headless) {
        return foundation::Result<ShellOptions>::failure("--script runs only with --headless");
    }
    if (options.offline && !options.headless) {
        return foundation::Result<ShellOptions>::failure("--offline runs only with --headless");
    }
    return options;
}

} // namespace shell
