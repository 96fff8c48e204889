/*
 * Registers, through ui::setFrontEnd, the function that turns the command line into a running
 * front end: it parses the options, then prints help, runs the headless runner or opens the SDL
 * window. Its return value becomes the exit status.
 */
#include "platform/shell/ShellFrontEnd.h"

#include "platform/shell/HeadlessRunner.h"
#include "platform/shell/SdlFrontEnd.h"
#include "platform/shell/ShellOptions.h"
#include "platform/ui/ApplicationMain.h"

#include <iostream>

namespace shell {

void installFrontEnd()
{
    ui::setFrontEnd([](ui::Application& application, int argc, char* argv[]) {
        auto options = ShellOptions::parse(argc, argv);
        if (!options) {
            // A refused command line exits with status 2, after the reason and the usage on
            // standard error.
            std::cerr << "wallpapers: " << options.error().message << '\n' << ShellOptions::usage() << '\n';
            return 2;
        }
        if (options->help) {
            std::cout << ShellOptions::usage() << '\n';
            return 0;
        }
        if (options->headless) {
            HeadlessRunner runner(application, std::move(*options));
            return runner.run();
        }
        SdlFrontEnd window(application, std::move(*options));
        return window.run();
    });
}

} // namespace shell
