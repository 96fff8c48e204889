/*
 * Sets up and tears down the shared settings-screen fixture. The constructor installs a fresh
 * interface loader, application, recording URL opener, recording mail handler and the phone
 * profile, keeping each previous global. The destructor puts them all back. Screens are shown in a
 * new window sized to the current profile, so useProfile must come before showAlone or showPushed
 * to affect layout. The banner and constraint helpers read the global banner queue and the window
 * made by the last show call.
 */
#include "tests/settings/SettingsFixture.h"

#include "app/AppClasses.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ClassRegistry.h"

#include <functional>
#include <mutex>

namespace settingstest {

// The previous profile is captured in the initializer list, before the body replaces it with the
// phone profile.
SettingsTest::SettingsTest() : previousProfile_(ui::ScreenProfile::current())
{
    // Application classes are registered once per process, however many fixtures are built.
    static std::once_flag registered;
    std::call_once(registered, registerApplicationClasses);
    loader = std::make_shared<ui::InterfaceLoader>(ui::ClassRegistry::sharedPointer(),
                                                   testsupport::resourcesDirectory());
    // setCurrent returns the old value, which the destructor restores.
    previousLoader_ = ui::InterfaceLoader::setCurrent(loader);
    previousApplication_ = ui::Application::setShared(std::make_shared<ui::Application>());
    previousOpener_ = services::UrlOpener::setCurrent(opener);
    previousMail_ = services::MailHandler::setCurrent(mail);
    ui::ScreenProfile::setCurrent(ui::ScreenProfile::phone());
    // Banners left by an earlier test would otherwise show up in banners().
    kits::BannerQueue::defaultQueue().removeAll();
    kits::BannerQueue::defaultQueue().clearHistory();
}

SettingsTest::~SettingsTest()
{
    // Pending animations are cancelled and the root controller is detached first, while the test's
    // services are still current.
    ui::Animator::cancelAll();
    kits::BannerQueue::defaultQueue().removeAll();
    kits::BannerQueue::defaultQueue().clearHistory();
    if (window) {
        window->setRootViewController(nullptr);
    }
    ui::ScreenProfile::setCurrent(previousProfile_);
    services::MailHandler::setCurrent(previousMail_);
    services::UrlOpener::setCurrent(previousOpener_);
    ui::Application::setShared(previousApplication_);
    ui::InterfaceLoader::setCurrent(previousLoader_);
}

std::shared_ptr<const ui::Storyboard> SettingsTest::storyboard()
{
    // The Main storyboard is loaded lazily and cached. A load error records a non-fatal failure
    // and returns null, so the next call tries again.
    if (!storyboard_) {
        auto loaded = loader->storyboard("Main");
        if (!loaded) {
            ADD_FAILURE() << loaded.error().message;
            return nullptr;
        }
        storyboard_ = *loaded;
    }
    return storyboard_;
}

void SettingsTest::useProfile(ui::ScreenProfile profile)
{
    ui::ScreenProfile::setCurrent(std::move(profile));
}

void SettingsTest::showAlone(const std::shared_ptr<ui::ViewController>& screen)
{
    window = ui::Window::create(ui::ScreenProfile::current().bounds());
    window->setRootViewController(screen);
    window->layoutIfNeeded();
    main.runUntilIdle();
}

std::shared_ptr<ui::NavigationController>
SettingsTest::showPushed(const std::shared_ptr<ui::ViewController>& screen)
{
    // A plain controller sits underneath so that the pushed screen is not the container's root,
    // and the push is unanimated.
    auto navigation = ui::NavigationController::create(std::make_shared<ui::ViewController>());
    window = ui::Window::create(ui::ScreenProfile::current().bounds());
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    window->layoutIfNeeded();
    main.runUntilIdle();
    return navigation;
}

std::vector<std::tuple<std::string, std::string, kits::BannerStyle>> SettingsTest::banners() const
{
    std::vector<std::tuple<std::string, std::string, kits::BannerStyle>> shown;
    for (const auto& record : kits::BannerQueue::defaultQueue().history()) {
        shown.emplace_back(record.title, record.subtitle, record.style);
    }
    return shown;
}

std::vector<std::shared_ptr<ui::Constraint>>
SettingsTest::constraintsOn(const std::shared_ptr<ui::View>& view) const
{
    std::vector<std::shared_ptr<ui::Constraint>> found;
    // The visitor is a std::function so that the lambda can call itself. It gathers every
    // constraint whose first item is `view`, from the window down through all subviews.
    // Constraints that name `view` only as their second item are not returned.
    std::function<void(const std::shared_ptr<ui::View>&)> visit = [&](const std::shared_ptr<ui::View>& at) {
        for (const auto& constraint : at->constraints()) {
            if (constraint->firstItem() == view) {
                found.push_back(constraint);
            }
        }
        for (const auto& child : at->subviews()) {
            visit(child);
        }
    };
    if (window) {
        visit(window);
    }
    return found;
}

} // namespace settingstest
