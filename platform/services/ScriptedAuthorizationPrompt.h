#pragma once

#include "platform/services/AuthorizationPrompt.h"

#include <mutex>
#include <optional>
#include <vector>

namespace services {

// The user's answer for tests: given at once when set, else held until `respond`.
class ScriptedAuthorizationPrompt : public AuthorizationPrompt {
public:
    explicit ScriptedAuthorizationPrompt(std::optional<bool> answer = std::nullopt);

    void ask(AuthorizationOptions options, Answer answer) override;

    // Answers every question held so far (main thread).
    void respond(foundation::Result<bool> allowed);
    int askCount() const;
    std::vector<AuthorizationOptions> askedOptions() const;
    bool hasPendingQuestion() const;

private:
    mutable std::mutex mutex_;
    std::optional<bool> answer_;
    std::vector<AuthorizationOptions> asked_;
    std::vector<Answer> pending_;
};

} // namespace services
