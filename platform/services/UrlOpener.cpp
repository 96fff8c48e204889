/*
 * Keeps the process-wide opener behind a mutex and makes a DesktopUrlOpener on first use. It
 * routes the application object's open and can-open calls to whichever opener is current when each
 * call arrives.
 */
#include "platform/services/UrlOpener.h"

#include "platform/services/DesktopUrlOpener.h"
#include "platform/ui/Application.h"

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
    std::shared_ptr<UrlOpener> previous;
    {
        std::lock_guard lock(currentMutex);
        // The replaced opener goes back to the caller so it can be put back later; install runs
        // only after the lock is released.
        previous = std::move(currentOpener);
        currentOpener = std::move(opener);
    }
    install();
    return previous;
}

void UrlOpener::install()
{
    // The current opener is looked up at each call, so replacing it needs no new installation.
    ui::Application::setURLHandlers(ui::Application::URLHandlers{
        [](const std::string& url, Completion completion) { current()->openURL(url, std::move(completion)); },
        [](const std::string& url) { return current()->canOpenURL(url); }});
}

} // namespace services
