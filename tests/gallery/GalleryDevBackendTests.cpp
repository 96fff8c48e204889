/*
 * Drives the gallery end to end over HTTP against a dev-backend child process. SetUp skips when
 * that binary is absent, starts the server on serverFolder, installs a scoped HTTP client aimed at
 * its base URL, and makes a folder photo album the current one. waitFor runs the main queue in
 * real time for up to 30 s. The test loads the first page, checks the ascending order, pages
 * forward, reverses the sort and restores it, then saves the visible page. It finishes by checking
 * the written file, the banner and the saved-wallpaper counter.
 */
#include "platform/backend/HttpService.h"
#include "platform/graphics/Image.h"
#include "platform/kits/AnimatableButton.h"
#include "platform/services/FolderPhotoAlbum.h"
#include "tests/gallery/GalleryFixture.h"
#include "tests/platform/backend/DevBackendProcess.h"

#include <algorithm>

using namespace gallerytest;
using backend::testing::DevBackendProcess;

namespace {

// The gallery over HTTP against the development backend, seeded with its sample wallpapers, saving
// into a real photo folder.
class GalleryDevBackendTest : public GalleryTest {
protected:
    void SetUp() override
    {
        if (!DevBackendProcess::binary()) {
            GTEST_SKIP() << "the dev-backend binary is not built";
        }
        server = DevBackendProcess::start(serverFolder.path(), true);
        // A fatal failure here ends SetUp, so the test body never runs without a server.
        ASSERT_TRUE(server);
        http = std::make_unique<backend::ScopedTestClient>(
            std::make_shared<backend::HttpService>(backend::ClientConfiguration::Builder()
                                                       .applicationId(DevBackendProcess::applicationId)
                                                       .clientKey(DevBackendProcess::clientKey)
                                                       .server(server->baseURL())
                                                       .build()));
        // Saves land under the fixture folder's Photos directory, which the test later lists to
        // find the written file.
        photos = std::make_shared<services::FolderPhotoAlbum>(folder / "Photos");
        services::PhotoAlbum::setCurrent(photos);
    }

    // Real transfers and decoding: waits in real time, bounded.
    bool waitFor(const std::function<bool()>& condition) { return main.queue().runUntil(condition, 30.0); }

    // An out-of-range row returns false rather than indexing, so waitFor keeps polling while the
    // list is still filling. A row counts only when it is loaded and its image exists and is
    // non-empty.
    bool pageLoaded(std::int64_t row)
    {
        const auto& list = gallery->filteredWallpapers;
        return row < static_cast<std::int64_t>(list.size()) && list[static_cast<std::size_t>(row)]->loaded &&
               list[static_cast<std::size_t>(row)]->image &&
               !list[static_cast<std::size_t>(row)]->image->isEmpty();
    }

    std::vector<std::int64_t> numbers() const
    {
        std::vector<std::int64_t> result;
        for (const auto& entry : gallery->filteredWallpapers) {
            // A missing number shows as -1, so unnumbered entries still take part in the order
            // checks.
            result.push_back(entry->number.value_or(-1));
        }
        return result;
    }

    testsupport::TemporaryDirectory serverFolder;
    std::unique_ptr<DevBackendProcess> server;
    std::unique_ptr<backend::ScopedTestClient> http;
    std::shared_ptr<services::FolderPhotoAlbum> photos;
};

} // namespace

TEST_F(GalleryDevBackendTest, ShowsPagesSortsAndSavesTheSeededWallpapers)
{
    ASSERT_NO_FATAL_FAILURE(openGallery());
    ASSERT_TRUE(waitFor([&] { return pageLoaded(0); })) << "the first page never loaded";

    auto ascending = numbers();
    ASSERT_FALSE(ascending.empty());
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    // Before any paging, only the first wallpaper is on screen.
    EXPECT_EQ(displayedIds(), std::vector<std::string>{gallery->filteredWallpapers[0]->serverObjectID});
    EXPECT_EQ(pageCell(0)->wallpaperImage->image(), gallery->filteredWallpapers[0]->image);

    pageForward();
    EXPECT_EQ(gallery->selectedImage, 1);
    ASSERT_TRUE(waitFor([&] { return pageLoaded(1); })) << "the second page never loaded";

    // Each tap flips the order, and half a second lets the list refresh. For example, {1,2,3}
    // becomes {3,2,1}, and a second tap restores it.
    tap(gallery->sortingButton.get());
    main.runFor(0.5);
    EXPECT_EQ(numbers(), std::vector<std::int64_t>(ascending.rbegin(), ascending.rend()));
    tap(gallery->sortingButton.get());
    main.runFor(0.5);
    EXPECT_EQ(numbers(), ascending);

    // The page at rest (the second) is saved into the photo folder.
    ASSERT_TRUE(waitFor([&] { return pageLoaded(gallery->selectedImage); }));
    // The image is captured before saving so its dimensions can be compared with the decoded file.
    const auto saved = gallery->filteredWallpapers[static_cast<std::size_t>(gallery->selectedImage)]->image;
    tap(gallery->saveButton.get());
    ASSERT_TRUE(waitFor([&] { return !banners().empty(); })) << "no banner after the save";
    EXPECT_EQ(banners().back().title, "Saved");
    const auto files = photos->imageFiles();
    // The single save must produce exactly one image file in the album folder.
    ASSERT_EQ(files.size(), 1u);
    auto written = graphics::Image::load(files[0]);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ((*written)->pixelWidth(), saved->pixelWidth());
    EXPECT_EQ((*written)->pixelHeight(), saved->pixelHeight());
    EXPECT_EQ(defaults->integerForKey("totalWallpapersSaved"), 1);
}
