#pragma once

#include "platform/services/AuthorizationPrompt.h"

namespace services {

// Asks with a platform alert, "Don't Allow" or "Allow", over the key window's top screen.
class AlertAuthorizationPrompt : public AuthorizationPrompt {
public:
    void ask(AuthorizationOptions options, Answer answer) override;

    static std::string title();
    static std::string message(AuthorizationOptions options);
};

} // namespace services
