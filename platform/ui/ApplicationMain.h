#pragma once

#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class Application;
class ViewController;
class Window;
struct ScreenProfile;

// A front end (desktop window, headless runner) takes over once the application object and its
// delegate exist: it loads the main interface description into the delegate's window, reports launch
// and activation to the application, runs the loop and returns the exit status.
using FrontEnd = std::function<int(Application& application, int argc, char* argv[])>;
FrontEnd setFrontEnd(FrontEnd frontEnd);

// The name of the main interface description: Info.json's "UIMainStoryboardFile", else "Main".
std::string mainInterfaceName();

struct MainWindow {
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> initialViewController;
};

// What every front end does before its loop: makes `profile` the current device (screen size and
// scale), creates a window of that size and the initial screen of the main interface description, and
// stores the window as the delegate's. Fails, naming the file, when the description does not load.
// Nothing here waits for the network.
foundation::Result<MainWindow> loadMainWindow(Application& application, const ScreenProfile& profile);

// Launch, then the initial screen shown in the window, then the first activation: the order in which
// the platform reports them, so launch has set up what the first screen uses.
void launchAndActivate(Application& application, const MainWindow& main);

/*
 * The program entry's hand-over to the platform.
 *
 * 0. Ignores SIGXFSZ, so that a write beyond a file-size limit fails with an error (a save shows its
 *    error) rather than ending the process.
 * 1. Creates the application object (`principalClassName` none or "Application") and makes it shared.
 * 2. Creates the delegate of the class registered in DelegateRegistry under `delegateClassName`.
 * 3. Runs the installed front end. Without one: launch, one activation, the main queue drained, a
 *    console line that no screen is available yet, exit status 0.
 * 4. Flushes the standard user defaults before returning.
 * An unknown class name is reported on the console and gives exit status 1.
 */
int ApplicationMain(int argc, char* argv[], std::optional<std::string_view> principalClassName,
                    std::optional<std::string_view> delegateClassName);

} // namespace ui
