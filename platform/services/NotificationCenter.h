#pragma once

#include "platform/foundation/Result.h"
#include "platform/services/AuthorizationPrompt.h"
#include "platform/services/NotificationSettings.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dispatch {
class MainQueue;
}

namespace services {

/*
 * The notification permission of this installation.
 *
 * 1. The answer lives in a small JSON file in the data folder; no file means not determined yet.
 * 2. Both operations do their work on the centre's own background thread and call their completion
 *    there, never on the main thread, as the application expects of the platform.
 * 3. A request while the status is not determined asks the user once through the prompt, on the main
 *    queue; requests that arrive while the question is open wait for the same answer. The answer is
 *    written to the file (atomically) and reported to every waiting completion.
 * 4. Once determined, requests answer from the file and ask nobody. A prompt that could not ask (no
 *    screen) reports an error and leaves the status undetermined, so a later request asks again.
 */
class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
public:
    using AuthorizationCompletion =
        std::function<void(bool granted, const std::optional<foundation::Error>& error)>;
    using SettingsCompletion = std::function<void(const NotificationSettings& settings)>;

    static constexpr const char* fileName = "notification-permission.json";

    NotificationCenter(std::filesystem::path stateFile, std::shared_ptr<AuthorizationPrompt> prompt);

    // The process-wide centre: its file in ServiceFolders::data(), asking with an alert on the key
    // window (AlertAuthorizationPrompt). Replaceable (tests).
    static std::shared_ptr<NotificationCenter> current();
    static std::shared_ptr<NotificationCenter> setCurrent(std::shared_ptr<NotificationCenter> center);

    void requestAuthorization(AuthorizationOptions options, AuthorizationCompletion completion);
    void getNotificationSettings(SettingsCompletion completion);

private:
    NotificationSettings load() const;
    void answered(AuthorizationOptions options, const foundation::Result<bool>& allowed);

    const std::filesystem::path stateFile_;
    const std::shared_ptr<AuthorizationPrompt> prompt_;
    // Touched only on the centre's background thread.
    bool asking_ = false;
    std::vector<AuthorizationCompletion> waiting_;
};

} // namespace services
