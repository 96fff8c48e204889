/*
 * Builds the backend client configuration from the build's settings, and an environment variable
 * may replace the server URL; launch starts the client with it. Each activation clears the icon
 * badge and adds one to "appOpens" in the defaults taken at construction. A successful push
 * registration prints the token in hexadecimal and hands it to the current installation on the
 * "global" channel; a failed one is only printed.
 */
#include "app/AppDelegate.h"

#include "app/AppSettings.h"
#include "platform/backend/Client.h"
#include "platform/backend/Installation.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"

#include <cstdio>
#include <cstdlib>

namespace {

// WALLPAPERS_BACKEND_URL points a run at another backend (the development one). Anything but an
// absolute http(s) URL ending in "/1/" is refused on the console and the build's setting kept.
std::string backendServerURL()
{
    const char* text = std::getenv("WALLPAPERS_BACKEND_URL");
    // An unset or empty variable gives the build's URL without any message.
    if (!text || !*text) {
        return std::string(settings::backendServerURL);
    }
    const std::string value(text);
    const auto url = foundation::URL::create(value);
    // All checks must hold: the text parses as a URL with an http or https scheme and a non-empty
    // host, it ends in "/1/", and it has no "?", "#" or space; a value ending in "/1" without the
    // last slash is refused.
    const bool valid = url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty() &&
                       value.size() > 3 && value.ends_with("/1/") &&
                       value.find_first_of("?# ") == std::string::npos;
    if (!valid) {
        foundation::Console::print("WALLPAPERS_BACKEND_URL \"" + value +
                                   "\" is not an absolute http(s) URL ending in /1/; using " +
                                   std::string(settings::backendServerURL));
        return std::string(settings::backendServerURL);
    }
    return value;
}

} // namespace

// The standard defaults are fetched once, here; every activation counts into that object.
AppDelegate::AppDelegate() : defaults_(foundation::UserDefaults::standardShared()) {}

backend::ClientConfiguration AppDelegate::backendConfiguration()
{
    return backend::ClientConfiguration::Builder()
        .applicationId(std::string(settings::backendApplicationId))
        .clientKey(std::string(settings::backendClientKey))
        .server(backendServerURL())
        .build();
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& application,
                                                const std::optional<ui::LaunchOptions>& launchOptions)
{
    (void)application;
    (void)launchOptions;
    // A refused start is the client's to report; launch goes on either way.
    (void)backend::Client::initialize(backendConfiguration());
    // The badge is cleared at launch and again on every activation.
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    return true;
}

void AppDelegate::applicationDidBecomeActive(ui::Application& application)
{
    (void)application;
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    defaults_->incrementInteger("appOpens");
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                                   const ui::DeviceToken& deviceToken)
{
    (void)application;
    // Each byte becomes two lowercase hex digits; piece holds the two digits plus the terminator,
    // and "%02hhx" pads, so byte 0x0a prints as "0a" and 32 bytes print as 64 characters.
    std::string token;
    for (std::uint8_t byte : deviceToken) {
        char piece[3];
        std::snprintf(piece, sizeof piece, "%02hhx", byte);
        token += piece;
    }
    foundation::Console::print("Device token: " + token);

    auto installation = backend::Installation::current();
    // With no current installation the token is only printed, never saved.
    if (!installation) {
        return;
    }
    installation->setDeviceTokenFromData(deviceToken);
    installation->setChannels({"global"});
    // The save runs in the background; this method returns before it completes.
    installation->saveInBackground();
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application& application,
                                                                   const foundation::Error& error)
{
    (void)application;
    foundation::Console::print("Failed to register for remote notifications: " + error.message);
}
