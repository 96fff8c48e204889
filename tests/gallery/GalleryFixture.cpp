/*
 * Supplies the gallery tests' fixture: a backend wrapper that forwards each request it overrides
 * to an in-memory service but can park file downloads until a test releases them, helpers that
 * encode a test index into a solid-colour PNG and read it back from an image or from the screen,
 * and GalleryTest's setup, driving and inspection methods. Tests add entries to the in-memory
 * backend first, then call openGallery, then drive the gallery with drag, tap and the virtual main
 * queue. They read state back through listedIds, loadedRows, drawnIndex and banners.
 */
#include "tests/gallery/GalleryFixture.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Storyboard.h"

#include <cmath>

namespace gallerytest {

// Matches by File equality and takes only the first match, so two held downloads of the same file
// need two calls. The pair is moved out before erase destroys it, and the download goes on only
// after heldCount has dropped.
bool HeldFetchService::release(const backend::File& file)
{
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->first == file) {
            auto [heldFile, done] = std::move(*it);
            held_.erase(it);
            memory.fetchFile(std::move(heldFile), std::move(done));
            return true;
        }
    }
    return false;
}

// Swaps the queue out first, so a download asked for while these are forwarded, with holdFetches
// still set, lands in the fresh held_ rather than in this loop. clear() leaves the moved-from
// deque certainly empty, and forwarding follows the deque's first-in order.
void HeldFetchService::releaseAll()
{
    auto held = std::move(held_);
    held_.clear();
    for (auto& [file, done] : held) {
        memory.fetchFile(std::move(file), std::move(done));
    }
}

// Queries, saves and installations pass straight to the in-memory service; only file downloads can
// be held.
void HeldFetchService::findObjects(backend::QueryRequest request,
                                   std::function<void(backend::QueryResponse)> done)
{
    memory.findObjects(std::move(request), std::move(done));
}

void HeldFetchService::saveObject(backend::ObjectRecord record,
                                  std::function<void(backend::SaveResponse)> done)
{
    memory.saveObject(std::move(record), std::move(done));
}

void HeldFetchService::saveInstallation(backend::InstallationRecord record,
                                        std::function<void(backend::SaveResponse)> done)
{
    memory.saveInstallation(std::move(record), std::move(done));
}

void HeldFetchService::fetchFile(backend::File file, std::function<void(backend::FileResponse)> done)
{
    // While holdFetches is set, the request and its callback wait in held_, and done is not called
    // until release or releaseAll.
    if (holdFetches) {
        held_.emplace_back(std::move(file), std::move(done));
        return;
    }
    memory.fetchFile(std::move(file), std::move(done));
}

namespace {

// Packs an index into opaque ARGB: the low byte in red, its complement in green and a fixed blue.
// For example, index 3 gives 0xFF03FC4D. Because drawnIndex compares the whole pixel against this
// value, a blend that moves green or blue is rejected.
std::uint32_t colourOfIndex(int index)
{
    const std::uint32_t red = static_cast<std::uint32_t>(index) & 0xFF;
    return 0xFF000000u | red << 16 | (255 - red) << 8 | 77u;
}

} // namespace

std::vector<std::uint8_t> pngOfIndex(int index)
{
    // Sixteen copies of the index's colour fill a 4 x 4 image at scale 1, which is then encoded to
    // PNG bytes.
    const std::vector<std::uint32_t> pixels(16, colourOfIndex(index));
    auto image = graphics::Image::create(4, 4, 1, pixels);
    auto png = graphics::encodePNG(**image);
    return *png;
}

std::optional<int> indexOf(const graphics::ImagePtr& image)
{
    if (!image || image->isEmpty()) {
        return std::nullopt;
    }
    // Reads the red channel as a fraction and scales it back: red 3/255 gives lround(3.0) = 3.
    // Only the top-left pixel is read, which is enough for the solid images of pngOfIndex.
    return static_cast<int>(std::lround(image->colorAt(0, 0).red * 255));
}

GalleryTest::GalleryTest()
{
    // Each reachability check reads networkFlags at call time, so a test can change it between
    // steps. The lambda captures this, which is why the destructor removes it.
    services::ReachabilityProbe::setFlagsSource([this](const sockaddr_in&) { return networkFlags; });
}

GalleryTest::~GalleryTest()
{
    // window is null when openGallery never ran; otherwise its root is cleared before the
    // fixture's members go away.
    if (window) {
        window->setRootViewController(nullptr);
    }
    services::ReachabilityProbe::setFlagsSource({});
}

void GalleryTest::addEntry(const std::string& id, std::optional<std::int64_t> order, std::optional<int> image,
                           backend::Map extra)
{
    backend::ObjectRecord record;
    record.className = "Data";
    record.objectId = id;
    record.values = std::move(extra);
    // Without order the record has no "order" value at all, which is how tests build unnumbered
    // entries.
    if (order) {
        record.values["order"] = *order;
    }
    if (image) {
        auto file = service->memory.addFile(id + ".png", pngOfIndex(*image));
        record.values["image"] = file;
        // The file is also kept in files_ for fileOf; emplace keeps the first file if an id is
        // added twice.
        files_.emplace(id, file);
    }
    service->memory.addObject(std::move(record));
}

void GalleryTest::addEntries(int count)
{
    for (int i = 0; i < count; ++i) {
        // Ids, orders and image indexes share the loop counter: count 3 gives e0/0/0, e1/1/1 and
        // e2/2/2.
        addEntry("e" + std::to_string(i), i, i);
    }
}

void GalleryTest::openGallery()
{
    // Each call builds a new window and gallery, so tests that loop over cases open a fresh screen
    // per case.
    window = ui::Window::create({0, 0, 390, 844});
    standIns.showBannersOn(window);
    auto storyboard = loader->storyboard("Main");
    // These ASSERTs return only from this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test.
    ASSERT_TRUE(storyboard) << storyboard.error().message;
    auto root = (*storyboard)->instantiateInitialViewController();
    navigation = std::dynamic_pointer_cast<ui::NavigationController>(root);
    ASSERT_TRUE(navigation) << "the first screen is not a navigation container";
    gallery = std::dynamic_pointer_cast<MainViewController>(navigation->topViewController());
    ASSERT_TRUE(gallery) << "the navigation container's root is not the gallery";
    // Set before the container is put in the window and laid out.
    gallery->alertHelper = prompts;
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
}

void GalleryTest::settle()
{
    ASSERT_TRUE(main.runUntilDry()) << "the main queue never ran dry";
}

void GalleryTest::drag(double fromX, double toX, double rest)
{
    // Four moved events 0.02 s apart: drag(350, 100) passes x = 287.5, 225, 162.5 and 100. rest
    // then holds the finger still before it lifts at toX.
    constexpr int steps = 4;
    window->sendTouch(ui::TouchPhase::began, {fromX, 200});
    for (int i = 1; i <= steps; ++i) {
        main.runFor(0.02);
        window->sendTouch(ui::TouchPhase::moved, {fromX + (toX - fromX) * i / steps, 200});
    }
    main.runFor(rest);
    window->sendTouch(ui::TouchPhase::ended, {toX, 200});
}

void GalleryTest::pageForward()
{
    // 250 points leftwards, then a second for the paging to finish; pageBack covers the same
    // distance rightwards.
    drag(350, 100);
    main.runFor(1.0);
}

void GalleryTest::pageBack()
{
    drag(40, 290);
    main.runFor(1.0);
}

void GalleryTest::tap(const std::shared_ptr<ui::View>& view)
{
    const auto bounds = view->bounds();
    // Taps the centre of the view's bounds, converted out of the view's own coordinates.
    window->sendTap(view->convertPointToView({bounds.midX(), bounds.midY()}, nullptr));
}

std::vector<std::string> GalleryTest::displayedIds() const
{
    std::vector<std::string> ids;
    for (const auto& cell : gallery->collectionView->visibleCells()) {
        ids.push_back(
            std::dynamic_pointer_cast<WallpaperCollectionViewCell>(cell)->wallpaper->serverObjectID);
    }
    return ids;
}

std::vector<std::string> GalleryTest::listedIds() const
{
    std::vector<std::string> ids;
    for (const auto& entry : gallery->filteredWallpapers) {
        ids.push_back(entry->serverObjectID);
    }
    return ids;
}

std::vector<std::int64_t> GalleryTest::loadedRows() const
{
    std::vector<std::int64_t> rows;
    // Rows are positions in filteredWallpapers, so after a sort the same entry can report a
    // different row.
    for (std::size_t i = 0; i < gallery->filteredWallpapers.size(); ++i) {
        const auto& entry = *gallery->filteredWallpapers[i];
        if (entry.loaded && entry.image && !entry.image->isEmpty()) {
            rows.push_back(static_cast<std::int64_t>(i));
        }
    }
    return rows;
}

std::shared_ptr<WallpaperCollectionViewCell> GalleryTest::pageCell(std::int64_t row) const
{
    return std::dynamic_pointer_cast<WallpaperCollectionViewCell>(
        gallery->collectionView->cellForItem(ui::IndexPath::forItem(row)));
}

std::vector<kits::BannerRecord> GalleryTest::banners() const
{
    const auto& history = kits::BannerQueue::defaultQueue().history();
    // Copies the default queue's history, so the result does not change as more banners arrive.
    return {history.begin(), history.end()};
}

std::optional<int> GalleryTest::drawnIndex() const
{
    // Above the spinner and the buttons, where only the page is drawn.
    const auto pixel = onScreen().pixel({195, 200});
    // Takes the red byte as the candidate index and accepts it only if the whole pixel, green,
    // blue and alpha included, equals that index's colour.
    const int index = static_cast<int>((pixel >> 16) & 0xFF);
    if (pixel != colourOfIndex(index)) {
        return std::nullopt;
    }
    return index;
}

backend::File GalleryTest::fileOf(const std::string& id) const
{
    // at throws std::out_of_range for an id added without an image or never added.
    return files_.at(id);
}

} // namespace gallerytest
