/*
 * Builds a one-line debug text of the settings: the status number and its name, and for badge,
 * sound and alert whether that bit is set in enabledOptions.
 */
#include "platform/services/NotificationSettings.h"

namespace services {

namespace {

const char* statusName(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::notDetermined:
        return "notDetermined";
    case AuthorizationStatus::denied:
        return "denied";
    case AuthorizationStatus::authorized:
        return "authorized";
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer.
    return "unknown";
}

const char* setting(AuthorizationOptions enabled, AuthorizationOptions option)
{
    // With enabled 5, option 2 gives "disabled" and option 4 gives "enabled".
    return (enabled & option) != 0 ? "enabled" : "disabled";
}

} // namespace

std::string NotificationSettings::description() const
{
    return "<NotificationSettings authorizationStatus: " +
           std::to_string(static_cast<int>(authorizationStatus)) + " (" + statusName(authorizationStatus) +
           "), badgeSetting: " + setting(enabledOptions, authorizationOptionBadge) +
           ", soundSetting: " + setting(enabledOptions, authorizationOptionSound) +
           ", alertSetting: " + setting(enabledOptions, authorizationOptionAlert) + ">";
}

} // namespace services
