/*
 * Keeps the process-wide Application behind a mutex, creating a default one on first use, and
 * keeps the URL opener hooks in a separately locked static. URL calls copy the hooks under the
 * lock and call them after releasing it. Remote-notification answers, which may arrive on any
 * thread, are posted back to the main queue captured when registration started, and only then
 * forwarded to the delegate.
 */
#include "platform/ui/Application.h"

#include "platform/dispatch/MainQueue.h"

#include <mutex>

namespace ui {

namespace {

std::mutex sharedMutex;
std::shared_ptr<Application> sharedApplication;

std::mutex urlHandlersMutex;
Application::URLHandlers urlHandlers;

} // namespace

Application& Application::shared()
{
    return *sharedPointer();
}

std::shared_ptr<Application> Application::sharedPointer()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedApplication) {
        sharedApplication = std::make_shared<Application>();
    }
    // A copy of the shared pointer is returned, so callers keep the object alive even if setShared
    // replaces it.
    return sharedApplication;
}

std::shared_ptr<Application> Application::setShared(std::shared_ptr<Application> application)
{
    std::lock_guard lock(sharedMutex);
    std::swap(sharedApplication, application);
    // The swap hands back the previous application, which may be empty.
    return application;
}

void Application::setURLHandlers(URLHandlers handlers)
{
    std::lock_guard lock(urlHandlersMutex);
    urlHandlers = std::move(handlers);
}

void Application::openURL(const foundation::URL& url, const OpenURLOptions& options,
                          OpenURLCompletion completion)
{
    (void)options; // no option changes how a desktop opens a URL
    URLHandlers handlers;
    {
        std::lock_guard lock(urlHandlersMutex);
        // The handlers are copied so they run without the lock held; a handler that calls
        // setURLHandlers does not deadlock on the non-recursive mutex.
        handlers = urlHandlers;
    }
    if (handlers.open) {
        handlers.open(url.string(), std::move(completion));
    } else if (completion) {
        // Posted rather than called directly, so the completion comes later in both cases.
        dispatch::MainQueue::current().async([completion = std::move(completion)] { completion(false); });
    }
}

bool Application::canOpenURL(const foundation::URL& url) const
{
    std::function<bool(const std::string&)> canOpen;
    {
        std::lock_guard lock(urlHandlersMutex);
        canOpen = urlHandlers.canOpen;
    }
    // No installed check means false.
    return canOpen && canOpen(url.string());
}

bool Application::finishLaunching(const std::optional<LaunchOptions>& launchOptions)
{
    // With no delegate, launching counts as successful.
    return delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, launchOptions) : true;
}

void Application::becomeActive()
{
    if (delegate_) {
        delegate_->applicationDidBecomeActive(*this);
    }
}

void Application::registerForRemoteNotifications()
{
    // The answer may come from any thread; the delegate hears it on the main queue, and the
    // application stays alive until it has.
    std::shared_ptr<dispatch::MainQueue> queue = dispatch::MainQueue::currentShared();
    // Requires this application to be owned by a shared_ptr; shared_from_this throws
    // std::bad_weak_ptr otherwise.
    std::shared_ptr<Application> self = shared_from_this();
    auto registrar = RemoteNotificationRegistrar::current();
    if (!registrar) {
        queue->async([self] {
            self->deliverRegistration(foundation::Error{"no push service is available", 0});
        });
        return;
    }
    registrar->registerDevice(
        [queue, self = std::move(self)](foundation::Result<DeviceToken> result) mutable {
            queue->async(
                [self = std::move(self), result = std::move(result)] { self->deliverRegistration(result); });
        });
}

void Application::deliverRegistration(const foundation::Result<DeviceToken>& result)
{
    // Without a delegate the answer is dropped.
    if (!delegate_) {
        return;
    }
    if (result) {
        delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*this, *result);
    } else {
        delegate_->didFailToRegisterForRemoteNotificationsWithError(*this, result.error());
    }
}

} // namespace ui
