#pragma once

#include "core/AlertHelper.h"
#include "platform/foundation/UserDefaults.h"

#include <memory>
#include <string>
#include <vector>

namespace screentest {

// Stands in for the alert helper: records each prompt asked for, with the number of banners shown
// before it.
class RecordingPrompts : public AlertHelper {
public:
    explicit RecordingPrompts(std::shared_ptr<foundation::UserDefaults> defaults);

    struct Call {
        std::string prompt; // "notification", "rating" or "feedback"
        bool animated = false;
        const ui::ViewController* on = nullptr; // not owned: the screen owns this helper
        std::size_t bannersBefore = 0;
    };
    std::vector<Call> calls;

    void showNotificationPrompt(bool animated, const std::shared_ptr<ui::ViewController>& on) override;
    void showRatingPrompt(const std::shared_ptr<ui::ViewController>& on) override;
    void showFeedbackPopup(const std::shared_ptr<ui::ViewController>& on) override;
};

} // namespace screentest
