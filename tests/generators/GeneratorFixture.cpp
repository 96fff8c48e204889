/*
 * Implements the GeneratorTest helpers. show loads the Main storyboard, instantiates the named
 * scene, gives canvas-saving screens the recorded prompts, and places the scene in a navigation
 * controller as the root of a new 390 x 844 window that shows the banners. settle drains the
 * virtual main queue. The banner helpers copy the default banner queue's history, and
 * onlySavedImage reads the current album's files.
 */
#include "tests/generators/GeneratorFixture.h"

#include "platform/services/FolderPhotoAlbum.h"
#include "platform/ui/Storyboard.h"

#include <filesystem>

namespace generatorstest {

GeneratorTest::GeneratorTest() = default;

// The root view controller is detached only if show created a window.
GeneratorTest::~GeneratorTest()
{
    if (window) {
        window->setRootViewController(nullptr);
    }
}

// The folder is created first so the album's folder can be listed.
std::shared_ptr<services::RecordingPhotoAlbum> GeneratorTest::albumIn(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    return std::make_shared<services::RecordingPhotoAlbum>(folder);
}

std::shared_ptr<ui::ViewController> GeneratorTest::show(const std::string& scene)
{
    auto storyboard = loader->storyboard("Main");
    // A load failure is recorded and null is returned, so open<> then also reports that the scene
    // is not the expected screen.
    if (!storyboard) {
        ADD_FAILURE() << storyboard.error().message;
        return nullptr;
    }
    auto screen = (*storyboard)->instantiateViewController(scene);
    if (!screen) {
        ADD_FAILURE() << screen.error().message;
        return nullptr;
    }
    // Only screens that derive from CanvasSavingViewController get the recording prompts.
    if (auto saving = std::dynamic_pointer_cast<CanvasSavingViewController>(*screen)) {
        saving->alertHelper = prompts;
    }
    window = ui::Window::create({0, 0, 390, 844});
    standIns.showBannersOn(window);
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
    // Fails when runUntilDry returns false, that is, when the main queue does not run dry.
    ASSERT_TRUE(main.runUntilDry()) << "the main queue never ran dry";
}

graphics::ImagePtr GeneratorTest::onlySavedImage() const
{
    // Reads the current album, which is the folder album after useFolderAlbum.
    const auto files = services::PhotoAlbum::current()->imageFiles();
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1) {
        return nullptr;
    }
    auto loaded = graphics::Image::load(files[0], 3);
    EXPECT_TRUE(loaded) << loaded.error().message;
    return loaded ? *loaded : nullptr;
}

std::vector<kits::BannerRecord> GeneratorTest::banners() const
{
    const auto& history = kits::BannerQueue::defaultQueue().history();
    // A copy of the history, so later banners do not change a result already taken.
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
