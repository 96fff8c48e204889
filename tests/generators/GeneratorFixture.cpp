#include "tests/generators/GeneratorFixture.h"

#include "app/AppClasses.h"
#include "core/FeedbackHelper.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/services/FolderPhotoAlbum.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Storyboard.h"

#include <filesystem>
#include <mutex>

namespace generatorstest {

RecordingPrompts::RecordingPrompts(std::shared_ptr<foundation::UserDefaults> defaults)
    : AlertHelper(std::move(defaults), std::make_shared<FeedbackHelper>(NotificationHelper()),
                  NotificationHelper())
{
}

void RecordingPrompts::showRatingPrompt(const std::shared_ptr<ui::ViewController>& on)
{
    calls.push_back({"rating", on.get(), kits::BannerQueue::defaultQueue().history().size()});
}

void RecordingPrompts::showFeedbackPopup(const std::shared_ptr<ui::ViewController>& on)
{
    calls.push_back({"feedback", on.get(), kits::BannerQueue::defaultQueue().history().size()});
}

void RecordingPrompts::showNotificationPrompt(bool, const std::shared_ptr<ui::ViewController>& on)
{
    calls.push_back({"notification", on.get(), kits::BannerQueue::defaultQueue().history().size()});
}

GeneratorTest::GeneratorTest()
{
    static std::once_flag registered;
    std::call_once(registered, registerApplicationClasses);
    loader = std::make_shared<ui::InterfaceLoader>(ui::ClassRegistry::sharedPointer(),
                                                   testsupport::resourcesDirectory());
    previousLoader_ = ui::InterfaceLoader::setCurrent(loader);
    defaults = std::make_shared<foundation::UserDefaults>(folder / "defaults.json");
    previousDefaults_ = foundation::UserDefaults::setStandard(defaults);
    std::filesystem::create_directories(folder / "album");
    album = std::make_shared<services::RecordingPhotoAlbum>(folder / "album");
    previousAlbum_ = services::PhotoAlbum::setCurrent(album);
    prompts = std::make_shared<RecordingPrompts>(defaults);
    kits::BannerQueue::defaultQueue().removeAll();
    kits::BannerQueue::defaultQueue().clearHistory();
}

GeneratorTest::~GeneratorTest()
{
    dispatch::WorkerPool::shared().waitUntilIdle();
    ui::Animator::cancelAll();
    kits::BannerQueue::defaultQueue().removeAll();
    kits::BannerQueue::defaultQueue().clearHistory();
    if (window) {
        window->setRootViewController(nullptr);
    }
    services::PhotoAlbum::setCurrent(previousAlbum_);
    foundation::UserDefaults::setStandard(previousDefaults_);
    ui::InterfaceLoader::setCurrent(previousLoader_);
}

std::shared_ptr<ui::ViewController> GeneratorTest::show(const std::string& scene)
{
    auto storyboard = loader->storyboard("Main");
    if (!storyboard) {
        ADD_FAILURE() << storyboard.error().message;
        return nullptr;
    }
    auto screen = (*storyboard)->instantiateViewController(scene);
    if (!screen) {
        ADD_FAILURE() << screen.error().message;
        return nullptr;
    }
    if (auto saving = std::dynamic_pointer_cast<CanvasSavingViewController>(*screen)) {
        saving->alertHelper = prompts;
    }
    window = ui::Window::create({0, 0, 390, 844});
    navigation = ui::NavigationController::create(*screen);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    return *screen;
}

void GeneratorTest::useFolderAlbum()
{
    services::PhotoAlbum::setCurrent(std::make_shared<services::FolderPhotoAlbum>(folder / "album"));
}

void GeneratorTest::settle()
{
    for (int round = 0; round < 1000; ++round) {
        main.runUntilIdle();
        dispatch::WorkerPool::shared().waitUntilIdle();
        if (main.queue().pendingCount() == 0) {
            return;
        }
    }
    FAIL() << "the main queue never ran dry";
}

std::vector<kits::BannerRecord> GeneratorTest::banners() const
{
    const auto& history = kits::BannerQueue::defaultQueue().history();
    return {history.begin(), history.end()};
}

std::vector<std::string> GeneratorTest::bannerTitles() const
{
    std::vector<std::string> titles;
    for (const auto& banner : banners()) {
        titles.push_back(banner.title);
    }
    return titles;
}

} // namespace generatorstest
