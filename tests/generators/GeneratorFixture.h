#pragma once

#include "generators/LogoGeneratorViewController.h"
#include "generators/WallpaperGeneratorViewController.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/kits/BannerQueue.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/RecordingPhotoAlbum.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/screens/RecordingPrompts.h"
#include "tests/support/screens/ScreenProbe.h"
#include "tests/support/screens/ScreenStandIns.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace generatorstest {

using screentest::RecordingPrompts;

/*
 * A generator screen from the real Main.json, pushed in a navigation container in a 390 x 844 window,
 * on a virtual main queue, with user defaults in a temporary folder, a recording photo album (whose
 * folder the image picker lists), recorded prompts, and the console and banners captured.
 */
class GeneratorTest : public ::testing::Test {
protected:
    GeneratorTest();
    ~GeneratorTest() override;

    // The screen of that scene, shown in the window with its view laid out; prompts are recorded.
    template <typename Screen> std::shared_ptr<Screen> open(const std::string& scene)
    {
        auto screen = std::dynamic_pointer_cast<Screen>(show(scene));
        EXPECT_TRUE(screen) << "scene " << scene << " is not the expected screen";
        return screen;
    }
    std::shared_ptr<ui::ViewController> show(const std::string& scene);

    // Uses the folder album instead of the recording one: saved files land in `folder / "album"`.
    void useFolderAlbum();
    // Runs the main queue until the writes of the current album have answered and every banner is done.
    void settle();
    // The one image the current album holds, loaded at scale 3; null (and a failure) otherwise.
    graphics::ImagePtr onlySavedImage() const;
    std::vector<kits::BannerRecord> banners() const;
    std::vector<std::string> bannerTitles() const;
    // What the window shows now.
    screentest::ScreenProbe onScreen() const { return screentest::ScreenProbe(window); }
    bool consoleHas(const std::string& line) const { return console.contains(line); }

    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory folder;
    foundation::Console::Capture console;
    std::shared_ptr<services::RecordingPhotoAlbum> album = albumIn(folder / "album");
    screentest::ScreenStandIns standIns{folder / "defaults.json", album,
                                        std::make_shared<services::RecordingUrlOpener>()};
    std::shared_ptr<foundation::UserDefaults> defaults = standIns.defaults;
    std::shared_ptr<ui::InterfaceLoader> loader = standIns.loader;
    std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>(defaults);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;

private:
    // A recording album whose folder exists, so the image picker can list it.
    static std::shared_ptr<services::RecordingPhotoAlbum> albumIn(const std::filesystem::path& folder);
};

} // namespace generatorstest
