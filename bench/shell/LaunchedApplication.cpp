/*
 * Builds the application inside a virtual-time sandbox and drives it the way the headless front
 * end does. ApplicationSandbox makes a fresh application shared, with its delegate, and makes the
 * previous one shared again on destruction. LaunchedApplication owns a sandbox, loads the
 * phone-profile main window, then launches and activates it. If the load fails, only error_ is set
 * and main_ keeps no window, which runUntil and tap dereference.
 */
#include "bench/shell/LaunchedApplication.h"

#include "app/AppDelegate.h"
#include "platform/ui/Animator.h"
#include "platform/ui/DelegateRegistry.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace shellbench {

namespace {

// One display refresh at 60 per second, about 16.7 ms of virtual time per loop step.
constexpr double frameSeconds = 1.0 / 60;

} // namespace

ApplicationSandbox::ApplicationSandbox()
    : application_(std::make_shared<ui::Application>()),
      previousApplication_(ui::Application::setShared(application_))
{
    application_->setDelegate(ui::DelegateRegistry::shared().create(AppDelegate::className).value());
}

ApplicationSandbox::~ApplicationSandbox()
{
    // Background work and animations are settled before the previous application becomes shared
    // again.
    benchsupport::waitForBackgroundWork();
    ui::Animator::cancelAll();
    ui::Application::setShared(previousApplication_);
}

LaunchedApplication::LaunchedApplication()
{
    auto main = ui::loadMainWindow(sandbox_.application(), ui::ScreenProfile::phone());
    if (!main) {
        error_ = main.error().message;
        return;
    }
    main_ = std::move(*main);
    ui::launchAndActivate(sandbox_.application(), main_);
}

LaunchedApplication::~LaunchedApplication()
{
    benchsupport::waitForBackgroundWork();
    ui::Animator::cancelAll();
}

bool LaunchedApplication::runUntil(const std::function<bool()>& done, double seconds)
{
    auto& queue = sandbox_.queue();
    // Runs while waited <= seconds, so with seconds = 1 done is checked about 61 times.
    for (double waited = 0; waited <= seconds; waited += frameSeconds) {
        // Background work takes no virtual time: its answers land in the frame that asked for them.
        do {
            benchsupport::waitForBackgroundWork();
        } while (queue.pump() > 0);
        main_.window->layoutIfNeeded();
        if (done()) {
            return true;
        }
        // Time moves only after done fails, so done sees each frame before the next one.
        queue.runFor(frameSeconds);
    }
    return false;
}

bool LaunchedApplication::tap(const std::string& identifier)
{
    auto target = main_.window->viewWithIdentifier(identifier);
    if (!target) {
        return false;
    }
    const auto rect = target->convertRectToView(target->bounds(), main_.window.get());
    const graphics::Point middle{rect.midX(), rect.midY()};
    main_.window->sendTouch(ui::TouchPhase::began, middle);
    // The touch is held for 0.05 s of virtual time between began and ended.
    sandbox_.queue().runFor(0.05);
    main_.window->sendTouch(ui::TouchPhase::ended, middle);
    return true;
}

} // namespace shellbench
