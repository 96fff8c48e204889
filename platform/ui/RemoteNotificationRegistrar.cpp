/*
 * Keeps the process-wide registrar in a shared pointer guarded by a mutex, so current and
 * setCurrent may be called from different threads. current returns a copy of the pointer.
 */
#include "platform/ui/RemoteNotificationRegistrar.h"

#include <mutex>

namespace ui {

namespace {

std::mutex registrarMutex;
std::shared_ptr<RemoteNotificationRegistrar> currentRegistrar;

} // namespace

std::shared_ptr<RemoteNotificationRegistrar> RemoteNotificationRegistrar::current()
{
    std::lock_guard lock(registrarMutex);
    return currentRegistrar;
}

std::shared_ptr<RemoteNotificationRegistrar>
RemoteNotificationRegistrar::setCurrent(std::shared_ptr<RemoteNotificationRegistrar> registrar)
{
    std::lock_guard lock(registrarMutex);
    // The swap installs the new registrar and leaves the previous one in the argument, which is
    // returned. Passing null removes the current one.
    std::swap(currentRegistrar, registrar);
    return registrar;
}

} // namespace ui
