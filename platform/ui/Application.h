#pragma once

#include "platform/foundation/URL.h"
#include "platform/ui/ApplicationDelegate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// The application object: one per process, holding the delegate, the icon's badge number and the
// push registration. The front end reports launch and activation through finishLaunching and
// becomeActive; the object passes them on to the delegate.
class Application : public std::enable_shared_from_this<Application> {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The process-wide application; the first use creates a plain one. Replaceable (tests, ApplicationMain).
    static Application& shared();
    static std::shared_ptr<Application> sharedPointer();
    static std::shared_ptr<Application> setShared(std::shared_ptr<Application> application);

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    std::int64_t applicationIconBadgeNumber() const { return applicationIconBadgeNumber_; }
    void setApplicationIconBadgeNumber(std::int64_t number) { applicationIconBadgeNumber_ = number; }

    // Asks the process's RemoteNotificationRegistrar for a device token. The answer reaches the
    // delegate later on the main queue: the token, or the error (also when no registrar is installed).
    void registerForRemoteNotifications();

    using OpenURLOptions = std::map<std::string, std::string>;
    using OpenURLCompletion = std::function<void(bool success)>;
    // What opens URLs; the platform services install the process's opener (services::UrlOpener).
    struct URLHandlers {
        std::function<void(const std::string& url, OpenURLCompletion completion)> open;
        std::function<bool(const std::string& url)> canOpen;
    };
    static void setURLHandlers(URLHandlers handlers);

    // Hands the URL to the installed opener. The completion, when given, runs on the main queue with
    // false when no opener is installed or the opener did not open the URL.
    void openURL(const foundation::URL& url, const OpenURLOptions& options, OpenURLCompletion completion);
    bool canOpenURL(const foundation::URL& url) const;

    bool finishLaunching(const std::optional<LaunchOptions>& launchOptions);
    void becomeActive();

private:
    void deliverRegistration(const foundation::Result<DeviceToken>& result);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::int64_t applicationIconBadgeNumber_ = 0;
};

} // namespace ui
