#pragma once

#include <string>

namespace services {

enum class AuthorizationStatus : int { notDetermined = 0, denied = 1, authorized = 2 };

// Bits of what the application wants to show; the values are those the application passes.
using AuthorizationOptions = unsigned;
inline constexpr AuthorizationOptions authorizationOptionBadge = 1;
inline constexpr AuthorizationOptions authorizationOptionSound = 2;
inline constexpr AuthorizationOptions authorizationOptionAlert = 4;

// The notification permission as it stands, as the notification centre reports it.
struct NotificationSettings {
    AuthorizationStatus authorizationStatus = AuthorizationStatus::notDetermined;
    AuthorizationOptions enabledOptions = 0; // what the user allowed; none unless authorized

    std::string description() const;
};

} // namespace services
