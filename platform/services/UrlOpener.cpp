#include "platform/services/UrlOpener.h"

#include "platform/services/DesktopUrlOpener.h"

#include <mutex>

namespace services {

namespace {

std::mutex currentMutex;
std::shared_ptr<UrlOpener> currentOpener;

} // namespace

std::shared_ptr<UrlOpener> UrlOpener::current()
{
    std::lock_guard lock(currentMutex);
    if (!currentOpener) {
        currentOpener = std::make_shared<DesktopUrlOpener>();
    }
    return currentOpener;
}

std::shared_ptr<UrlOpener> UrlOpener::setCurrent(std::shared_ptr<UrlOpener> opener)
{
    std::lock_guard lock(currentMutex);
    auto previous = std::move(currentOpener);
    currentOpener = std::move(opener);
    return previous;
}

} // namespace services
