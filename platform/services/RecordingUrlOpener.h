#pragma once

#include "platform/services/UrlOpenPolicy.h"
#include "platform/services/UrlOpener.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// Stands in for the desktop in tests: applies the same scheme policy, records what would have been
// started and starts nothing. The completion reports the policy's answer unless a test forces one.
class RecordingUrlOpener : public UrlOpener {
public:
    struct Call {
        std::string url;
        UrlOpenDecision decision;
    };

    explicit RecordingUrlOpener(std::filesystem::path photoFolder = "/photos",
                                std::string opener = "xdg-open");

    bool canOpenURL(std::string_view url) const override;
    void openURL(std::string_view url, Completion completion) override;

    std::vector<Call> calls() const;
    // The URLs whose opening the policy accepted, in order.
    std::vector<std::string> openedURLs() const;
    // Makes every later accepted URL report this outcome (an opener that fails, say).
    void forceOutcome(std::optional<bool> outcome);

private:
    std::filesystem::path photoFolder_;
    std::string opener_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::optional<bool> forced_;
};

} // namespace services
