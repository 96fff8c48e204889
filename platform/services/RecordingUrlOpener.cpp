/*
 * Test URL opener that runs each URL through UrlOpenPolicy with its photo folder and opener name,
 * logs every call with its decision, and posts the result to the main queue without starting
 * anything.
 */
#include "platform/services/RecordingUrlOpener.h"

#include "platform/dispatch/MainQueue.h"

namespace services {

RecordingUrlOpener::RecordingUrlOpener(std::filesystem::path photoFolder, std::string opener)
    : photoFolder_(std::move(photoFolder)), opener_(std::move(opener))
{
}

bool RecordingUrlOpener::canOpenURL(std::string_view url) const
{
    return UrlOpenPolicy::decide(url, photoFolder_, opener_).accepted();
}

void RecordingUrlOpener::openURL(std::string_view url, Completion completion)
{
    auto decision = UrlOpenPolicy::decide(url, photoFolder_, opener_);
    bool success = decision.accepted();
    {
        std::lock_guard lock(mutex_);
        // A forced outcome only replaces an accepted answer; a URL the policy rejects still
        // reports false.
        if (success && forced_) {
            success = *forced_;
        }
        calls_.push_back(Call{std::string(url), std::move(decision)});
    }
    if (completion) {
        dispatch::MainQueue::current().async(
            [completion = std::move(completion), success] { completion(success); });
    }
}

std::vector<RecordingUrlOpener::Call> RecordingUrlOpener::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingUrlOpener::openedURLs() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> urls;
    for (const auto& call : calls_) {
        // Filtered by the policy's decision, not by the forced outcome, so a URL forced to fail
        // still appears here.
        if (call.decision.accepted()) {
            urls.push_back(call.url);
        }
    }
    return urls;
}

void RecordingUrlOpener::forceOutcome(std::optional<bool> outcome)
{
    std::lock_guard lock(mutex_);
    forced_ = outcome;
}

} // namespace services
