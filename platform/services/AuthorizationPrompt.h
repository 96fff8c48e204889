#pragma once

#include "platform/foundation/Result.h"
#include "platform/services/NotificationSettings.h"

#include <functional>

namespace services {

// How the notification centre asks the user for permission: an alert on screen in the application,
// a scripted answer in tests. `ask` is called on the main thread and answers once, on the main
// thread: whether the user allowed, or an error when nobody could be asked.
class AuthorizationPrompt {
public:
    using Answer = std::function<void(foundation::Result<bool> allowed)>;

    virtual ~AuthorizationPrompt() = default;
    virtual void ask(AuthorizationOptions options, Answer answer) = 0;
};

} // namespace services
