/*
 * Records the prompts a screen asks for in place of showing them. Each entry notes the prompt,
 * whether it was animated, the screen it was asked on, and how many banners the default banner
 * queue had shown by then, so tests can check the order of banners and prompts.
 */
#include "tests/support/screens/RecordingPrompts.h"

#include "core/FeedbackHelper.h"
#include "platform/kits/BannerQueue.h"

namespace screentest {

namespace {

std::size_t bannersSoFar()
{
    // Counts the default queue's history of shown banners, rather than just those now on screen.
    return kits::BannerQueue::defaultQueue().history().size();
}

} // namespace

// The base class gets its own helpers, built fresh for each instance.
RecordingPrompts::RecordingPrompts(std::shared_ptr<foundation::UserDefaults> defaults)
    : AlertHelper(std::move(defaults), std::make_shared<FeedbackHelper>(NotificationHelper()),
                  NotificationHelper())
{
}

void RecordingPrompts::showNotificationPrompt(bool animated, const std::shared_ptr<ui::ViewController>& on)
{
    calls.push_back({"notification", animated, on.get(), bannersSoFar()});
}

void RecordingPrompts::showRatingPrompt(const std::shared_ptr<ui::ViewController>& on)
{
    // The rating and feedback prompts take no animation flag, so they record `false`.
    calls.push_back({"rating", false, on.get(), bannersSoFar()});
}

void RecordingPrompts::showFeedbackPopup(const std::shared_ptr<ui::ViewController>& on)
{
    calls.push_back({"feedback", false, on.get(), bannersSoFar()});
}

} // namespace screentest
