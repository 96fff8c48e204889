/*
 * Test prompt that logs each question's options and either answers at once from a fixed answer or
 * holds the callback until respond is called.
 */
#include "platform/services/ScriptedAuthorizationPrompt.h"

namespace services {

ScriptedAuthorizationPrompt::ScriptedAuthorizationPrompt(std::optional<bool> answer) : answer_(answer) {}

void ScriptedAuthorizationPrompt::ask(AuthorizationOptions options, Answer answer)
{
    std::optional<bool> now;
    {
        std::lock_guard lock(mutex_);
        asked_.push_back(options);
        now = answer_;
        if (!now) {
            pending_.push_back(std::move(answer));
            return;
        }
    }
    // Called after the mutex is released, so the callback may ask again without deadlocking.
    answer(*now);
}

void ScriptedAuthorizationPrompt::respond(foundation::Result<bool> allowed)
{
    std::vector<Answer> waiting;
    {
        std::lock_guard lock(mutex_);
        // Swapping the held answers out first means a callback that asks again is held for the
        // next respond, not this one.
        waiting.swap(pending_);
    }
    for (auto& answer : waiting) {
        answer(allowed);
    }
}

int ScriptedAuthorizationPrompt::askCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(asked_.size());
}

std::vector<AuthorizationOptions> ScriptedAuthorizationPrompt::askedOptions() const
{
    std::lock_guard lock(mutex_);
    return asked_;
}

bool ScriptedAuthorizationPrompt::hasPendingQuestion() const
{
    std::lock_guard lock(mutex_);
    return !pending_.empty();
}

} // namespace services
