#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/RemoteNotificationRegistrar.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace services {

/*
 * The local push service. A registration yields this installation's device token: 32 random bytes
 * made on the first registration and kept (as hex) in "push-token" in the data folder, so every later
 * registration, in this run or the next, gives the same token. The file work happens on a worker
 * thread; the completion runs there too (the application object moves it to the main queue).
 */
class PushService : public ui::RemoteNotificationRegistrar, public std::enable_shared_from_this<PushService> {
public:
    static constexpr const char* fileName = "push-token";
    static constexpr std::size_t tokenSize = 32;

    explicit PushService(std::filesystem::path dataDirectory);

    // Makes a push service on Paths::dataDirectory() the process's registrar.
    static void install();

    void registerDevice(Completion completion) override;

    // Tests: while set, registrations fail with this error.
    void setFailure(std::optional<foundation::Error> failure);

    // The kept token, made and kept first when there is none. Blocks on the disk.
    foundation::Result<ui::DeviceToken> deviceToken();

private:
    const std::filesystem::path file_;
    std::mutex mutex_;
    std::optional<foundation::Error> failure_;
};

} // namespace services
