/*
 * Installs process-wide replacements for a screen test in the constructor and restores the old
 * ones in the destructor. Each setter returns the value it replaced, and that value is kept in a
 * previous_ field. Teardown hands these back in exactly the reverse order of installation, so a
 * following test sees the globals as they were before. Banners are cleared at both ends, so none
 * carry over between tests.
 */
#include "tests/support/screens/ScreenStandIns.h"

#include "app/AppClasses.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/kits/BannerQueue.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ClassRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDelegate.h"

#include <mutex>

namespace screentest {

namespace {

void clearBanners()
{
    kits::BannerQueue::defaultQueue().removeAll();
    kits::BannerQueue::defaultQueue().clearHistory();
}

} // namespace

ScreenStandIns::ScreenStandIns(const std::filesystem::path& defaultsFile,
                               std::shared_ptr<services::PhotoAlbum> album,
                               std::shared_ptr<services::UrlOpener> opener)
{
    // call_once keeps class registration to once per process, even though every test builds a new
    // instance.
    static std::once_flag registered;
    std::call_once(registered, registerApplicationClasses);
    loader = std::make_shared<ui::InterfaceLoader>(ui::ClassRegistry::sharedPointer(),
                                                   testsupport::resourcesDirectory());
    previousLoader_ = ui::InterfaceLoader::setCurrent(loader);
    defaults = std::make_shared<foundation::UserDefaults>(defaultsFile);
    previousDefaults_ = foundation::UserDefaults::setStandard(defaults);
    previousAlbum_ = services::PhotoAlbum::setCurrent(std::move(album));
    previousOpener_ = services::UrlOpener::setCurrent(std::move(opener));
    auto application = std::make_shared<ui::Application>();
    application->setDelegate(std::make_shared<testsupport::WindowDelegate>());
    previousApplication_ = ui::Application::setShared(application);
    clearBanners();
}

void ScreenStandIns::showBannersOn(std::shared_ptr<ui::Window> window)
{
    ui::Application::shared().delegate()->setWindow(std::move(window));
}

ScreenStandIns::~ScreenStandIns()
{
    dispatch::WorkerPool::shared().waitUntilIdle();
    ui::Animator::cancelAll();
    clearBanners();
    ui::Application::setShared(previousApplication_);
    services::UrlOpener::setCurrent(previousOpener_);
    services::PhotoAlbum::setCurrent(previousAlbum_);
    foundation::UserDefaults::setStandard(previousDefaults_);
    ui::InterfaceLoader::setCurrent(previousLoader_);
}

} // namespace screentest
