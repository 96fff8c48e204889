#pragma once

#include "gallery/MainViewController.h"
#include "gallery/WallpaperCollectionViewCell.h"
#include "platform/backend/InMemoryService.h"
#include "platform/backend/ScopedTestClient.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/kits/BannerQueue.h"
#include "platform/services/ReachabilityProbe.h"
#include "platform/services/RecordingPhotoAlbum.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/screens/RecordingPrompts.h"
#include "tests/support/screens/ScreenProbe.h"
#include "tests/support/screens/ScreenStandIns.h"

#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gallerytest {

// The in-memory backend, with file downloads that a test can hold back and let through one by one.
class HeldFetchService : public backend::Service {
public:
    backend::InMemoryService memory;
    bool holdFetches = false;

    // Lets the first held download of `file` through; false when none is held.
    bool release(const backend::File& file);
    // Lets every held download through, in the order asked for.
    void releaseAll();
    std::size_t heldCount() const { return held_.size(); }

    void findObjects(backend::QueryRequest request,
                     std::function<void(backend::QueryResponse)> done) override;
    void saveObject(backend::ObjectRecord record, std::function<void(backend::SaveResponse)> done) override;
    void saveInstallation(backend::InstallationRecord record,
                          std::function<void(backend::SaveResponse)> done) override;
    void fetchFile(backend::File file, std::function<void(backend::FileResponse)> done) override;

private:
    std::deque<std::pair<backend::File, std::function<void(backend::FileResponse)>>> held_;
};

using screentest::RecordingPrompts;

// A small PNG whose colour tells `index` (0...255), so a test can tell whose image a page shows or the
// album received.
std::vector<std::uint8_t> pngOfIndex(int index);
// The index an image of pngOfIndex tells; none for no image or the empty image.
std::optional<int> indexOf(const graphics::ImagePtr& image);

/*
 * The real gallery from the real Main.json in a 390 x 844 window, on a virtual main queue, with the
 * in-memory backend, a recording photo album and URL opener, user defaults in a temporary folder, an
 * injectable network state and the banners and console captured.
 */
class GalleryTest : public ::testing::Test {
protected:
    GalleryTest();
    ~GalleryTest() override;

    // An entry of class "Data" with the id `id` and an image file of pngOfIndex(image) (none: no file).
    void addEntry(const std::string& id, std::optional<std::int64_t> order, std::optional<int> image = 0,
                  backend::Map extra = {});
    // Entries "e0", "e1", ... with "order" and image index equal to their number.
    void addEntries(int count);

    // Loads the storyboard into the window, as the application does at start.
    void openGallery();
    // Runs the main queue and the image decoding until neither has work left.
    void settle();
    // One drag through the collection view along y = 200 (clear of the buttons and the spinner).
    void drag(double fromX, double toX, double rest = 0);
    // A drag of most of a page and the time to settle on the next one (downloads not awaited).
    void pageForward();
    void pageBack();
    void tap(const std::shared_ptr<ui::View>& view);

    std::vector<std::string> displayedIds() const;
    std::vector<std::string> listedIds() const;
    // The rows of `filteredWallpapers` that hold a decoded image and are loaded.
    std::vector<std::int64_t> loadedRows() const;
    std::shared_ptr<WallpaperCollectionViewCell> pageCell(std::int64_t row) const;
    std::vector<kits::BannerRecord> banners() const;
    screentest::ScreenProbe onScreen() const { return screentest::ScreenProbe(window); }
    // The index of the pngOfIndex image drawn, at full opacity, on the page at rest; none when the
    // page shows anything else (black, a fading or blended image).
    std::optional<int> drawnIndex() const;
    backend::File fileOf(const std::string& id) const;

    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory folder;
    foundation::Console::Capture console;
    std::shared_ptr<HeldFetchService> service = std::make_shared<HeldFetchService>();
    backend::ScopedTestClient client{service};
    std::optional<services::ReachabilityFlags> networkFlags = services::reachabilityFlagReachable;
    std::shared_ptr<services::RecordingPhotoAlbum> album = std::make_shared<services::RecordingPhotoAlbum>();
    std::shared_ptr<services::RecordingUrlOpener> opener = std::make_shared<services::RecordingUrlOpener>();
    screentest::ScreenStandIns standIns{folder / "defaults.json", album, opener};
    std::shared_ptr<foundation::UserDefaults> defaults = standIns.defaults;
    std::shared_ptr<ui::InterfaceLoader> loader = standIns.loader;
    std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>(defaults);

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<MainViewController> gallery;

private:
    std::map<std::string, backend::File> files_;
};

} // namespace gallerytest
