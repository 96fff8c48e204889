#pragma once

#include "platform/backend/ClientConfiguration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <string_view>

// Starts the backend client at launch, keeps the icon badge at 0, counts activations in "appOpens"
// and hands the push device token to the backend's current installation.
class AppDelegate : public ui::Responder, public ui::ApplicationDelegate {
public:
    static constexpr std::string_view className = "AppDelegate";

    AppDelegate();

    std::shared_ptr<ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) override { window_ = std::move(window); }

    bool didFinishLaunchingWithOptions(ui::Application& application,
                                       const std::optional<ui::LaunchOptions>& launchOptions) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                          const ui::DeviceToken& deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(ui::Application& application,
                                                          const foundation::Error& error) override;

    // The backend client configuration that launch starts the client with.
    static backend::ClientConfiguration backendConfiguration();

private:
    std::shared_ptr<ui::Window> window_;
    const std::shared_ptr<foundation::UserDefaults> defaults_;
};
