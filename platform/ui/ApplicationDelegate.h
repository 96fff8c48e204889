#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/RemoteNotificationRegistrar.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Application;
class Window;

using LaunchOptions = std::map<std::string, std::string>;

// What the application object tells its delegate. All calls arrive on the main thread. The event
// callbacks are optional (they do nothing unless overridden); the window property is not, because
// the platform stores the window it loads from the main interface description there.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual std::shared_ptr<Window> window() const = 0;
    virtual void setWindow(std::shared_ptr<Window> window) = 0;

    virtual bool didFinishLaunchingWithOptions(Application& application,
                                               const std::optional<LaunchOptions>& launchOptions)
    {
        (void)application;
        (void)launchOptions;
        return true;
    }
    virtual void applicationDidBecomeActive(Application& application) { (void)application; }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& application,
                                                                  const DeviceToken& deviceToken)
    {
        (void)application;
        (void)deviceToken;
    }
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application& application,
                                                                  const foundation::Error& error)
    {
        (void)application;
        (void)error;
    }
};

} // namespace ui
