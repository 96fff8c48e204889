#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

using DeviceToken = std::vector<std::uint8_t>;

// What the application object asks for a push device token: the local push service in the app, a
// recorder in tests. The completion is called once, from any thread.
class RemoteNotificationRegistrar {
public:
    using Completion = std::function<void(foundation::Result<DeviceToken>)>;

    virtual ~RemoteNotificationRegistrar() = default;
    virtual void registerDevice(Completion completion) = 0;

    // The process-wide registrar; none until one is installed.
    static std::shared_ptr<RemoteNotificationRegistrar> current();
    static std::shared_ptr<RemoteNotificationRegistrar>
    setCurrent(std::shared_ptr<RemoteNotificationRegistrar> registrar);
};

} // namespace ui
