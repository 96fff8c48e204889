/*
 * Starts the application. ApplicationMain accepts only the plain application class, ignores
 * SIGXFSZ, installs a fresh shared Application and creates the named delegate from the registry.
 * It then hands control to the installed front end, or runs a one-turn launch when none is
 * installed, and flushes user defaults before returning the status. Front ends use loadMainWindow
 * and then launchAndActivate: the profile and scale are set before the storyboard builds screens,
 * and the root controller is attached between launch and activation.
 */
#include "platform/ui/ApplicationMain.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/MainScreen.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/DelegateRegistry.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <csignal>
#include <mutex>
#include <string>

namespace ui {

namespace {

std::mutex frontEndMutex;
FrontEnd installedFrontEnd;

int runWithoutScreen(Application& application)
{
    application.finishLaunching(std::nullopt);
    application.becomeActive();
    // Drains work that the delegate callbacks posted, such as async completions, before reporting.
    dispatch::MainQueue::current().runUntilIdle();
    foundation::Console::print(
        "No screen is available yet: the application launched, became active once and quits");
    return 0;
}

} // namespace

std::string mainInterfaceName()
{
    const auto name = foundation::Bundle::main().objectForInfoDictionaryKey("UIMainStoryboardFile");
    // A missing, non-string or empty entry falls back to "Main".
    if (name && name->is_string() && !name->get<std::string>().empty()) {
        return name->get<std::string>();
    }
    return "Main";
}

foundation::Result<MainWindow> loadMainWindow(Application& application, const ScreenProfile& profile)
{
    // Screens read the profile and the scale while they are made, so both come first.
    ScreenProfile::setCurrent(profile);
    graphics::setMainScreenScale(profile.scale);

    const std::string name = mainInterfaceName();
    auto storyboard = InterfaceLoader::current()->storyboard(name);
    if (!storyboard) {
        return foundation::Result<MainWindow>::failure("cannot load the main interface \"" + name +
                                                       "\": " + storyboard.error().message);
    }
    auto root = (*storyboard)->instantiateInitialViewController();
    if (!root) {
        return foundation::Result<MainWindow>::failure("the main interface \"" + name +
                                                       "\" has no initial screen");
    }
    // The window takes its size from the profile's bounds.
    auto window = Window::create(profile.bounds());
    // The window goes to the delegate before launch, so didFinishLaunchingWithOptions can already
    // read it.
    if (auto delegate = application.delegate()) {
        delegate->setWindow(window);
    }
    return MainWindow{window, root};
}

void launchAndActivate(Application& application, const MainWindow& main)
{
    application.finishLaunching(std::nullopt);
    // The root is attached after launching and before activation.
    main.window->setRootViewController(main.initialViewController);
    application.becomeActive();
}

FrontEnd setFrontEnd(FrontEnd frontEnd)
{
    std::lock_guard lock(frontEndMutex);
    // Returns the previously installed front end, which may be empty.
    std::swap(installedFrontEnd, frontEnd);
    return frontEnd;
}

int ApplicationMain(int argc, char* argv[], std::optional<std::string_view> principalClassName,
                    std::optional<std::string_view> delegateClassName)
{
    // Only "Application" or no name is accepted; anything else ends with status 1 before any
    // setup.
    if (principalClassName && *principalClassName != "Application") {
        foundation::Console::print("ApplicationMain: no application class named \"" +
                                   std::string(*principalClassName) + "\"");
        return 1;
    }
    // A write past a file-size limit then fails with EFBIG like any failed write, instead of ending the
    // process in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    auto application = std::make_shared<Application>();
    // Replaces any earlier shared application, which this call releases.
    Application::setShared(application);

    if (delegateClassName) {
        auto delegate = DelegateRegistry::shared().create(*delegateClassName);
        if (!delegate) {
            foundation::Console::print("ApplicationMain: " + delegate.error().message);
            // A delegate that cannot be created ends the run with status 1, before any front end
            // starts.
            return 1;
        }
        application->setDelegate(*delegate);
    }

    FrontEnd frontEnd;
    {
        std::lock_guard lock(frontEndMutex);
        // Copied under the lock, so the front end runs unlocked and may itself call setFrontEnd.
        frontEnd = installedFrontEnd;
    }
    const int status = frontEnd ? frontEnd(*application, argc, argv) : runWithoutScreen(*application);
    // A failed write was already reported on the console by the store.
    (void)foundation::UserDefaults::standard().flush();
    return status;
}

} // namespace ui
