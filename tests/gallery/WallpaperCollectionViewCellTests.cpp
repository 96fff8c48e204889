#include "platform/kits/AnimatableButton.h"
#include "platform/ui/ActivityIndicator.h"
#include "tests/gallery/GalleryFixture.h"

using namespace gallerytest;

TEST(WallpaperCollectionViewCellTest, AFreshCellHasAPlaceholderAndLoadsNothing)
{
    testsupport::VirtualMainQueue main;
    auto cell = std::make_shared<WallpaperCollectionViewCell>();
    ASSERT_TRUE(cell->wallpaper);
    ASSERT_TRUE(cell->wallpaper->image);
    EXPECT_TRUE(cell->wallpaper->image->isEmpty());
    EXPECT_FALSE(cell->wallpaper->imageData);
    EXPECT_FALSE(cell->wallpaper->loaded);
    EXPECT_FALSE(cell->link.lock());
    EXPECT_NE(cell->wallpaper, std::make_shared<WallpaperCollectionViewCell>()->wallpaper)
        << "each cell has its own";

    EXPECT_NO_THROW(cell->loadImage());
    main.runUntilIdle();
    EXPECT_FALSE(cell->wallpaper->loaded);
    EXPECT_TRUE(cell->wallpaper->image->isEmpty());
}

namespace {

enum class Download { image, error, noData, undecodable, noFile };

struct DownloadCase {
    const char* name;
    Download download;
    bool loaded;
    enum { placeholder, decoded, none } image;
    double imageAlpha;
    bool spinning;
    std::size_t fetchesAfterReload; // the page shown once more
};

class DownloadTest : public GalleryTest, public ::testing::WithParamInterface<DownloadCase> {};

} // namespace

TEST_P(DownloadTest, TheEntryThePageAndTheSpinnerAfterADownload)
{
    const auto& row = GetParam();
    switch (row.download) {
    case Download::image:
        addEntry("page", 1, 3);
        break;
    case Download::error:
        addEntry("page", 1, 3);
        service->memory.failNextFetch();
        break;
    case Download::noData:
        addEntry("page", 1, 3);
        service->memory.answerNextFetchWithNoData();
        break;
    case Download::undecodable: {
        auto file =
            service->memory.addFile("page.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
        service->memory.addObject("Data", {{"order", 1}, {"image", file}});
        break;
    }
    case Download::noFile:
        addEntry("page", 1, std::nullopt);
        break;
    }
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();

    auto cell = pageCell(0);
    ASSERT_TRUE(cell);
    const auto& entry = gallery->filteredWallpapers.at(0);
    EXPECT_EQ(cell->wallpaper, entry);
    EXPECT_EQ(entry->loaded, row.loaded);
    switch (row.image) {
    case DownloadCase::placeholder:
        ASSERT_TRUE(entry->image);
        EXPECT_TRUE(entry->image->isEmpty());
        break;
    case DownloadCase::decoded:
        EXPECT_EQ(indexOf(entry->image), 3);
        EXPECT_EQ(cell->wallpaperImage->image(), entry->image);
        break;
    case DownloadCase::none:
        EXPECT_EQ(entry->image, nullptr);
        EXPECT_EQ(cell->wallpaperImage->image(), nullptr);
        break;
    }
    EXPECT_EQ(cell->wallpaperImage->alpha(), row.imageAlpha);
    EXPECT_EQ(gallery->activityIndicator->isAnimating(), row.spinning);

    // A sort tap reloads: the page is shown again and downloads again only when not loaded.
    tap(gallery->sortingButton.get());
    settle();
    EXPECT_EQ(service->memory.fetchedFiles().size(), row.fetchesAfterReload);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, DownloadTest,
    ::testing::Values(DownloadCase{"image", Download::image, true, DownloadCase::decoded, 1, false, 1},
                      DownloadCase{"error", Download::error, false, DownloadCase::placeholder, 0, true, 2},
                      DownloadCase{"noData", Download::noData, true, DownloadCase::placeholder, 0, true, 1},
                      DownloadCase{"undecodable", Download::undecodable, true, DownloadCase::none, 1, false,
                                   1},
                      DownloadCase{"noFile", Download::noFile, false, DownloadCase::placeholder, 1, true, 0}),
    [](const ::testing::TestParamInfo<DownloadCase>& param) { return std::string(param.param.name); });

TEST_F(GalleryTest, AReusedCellNeverShowsOrSavesTheImageOfItsPreviousPage)
{
    addEntries(3);
    service->holdFetches = true;
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    auto first = pageCell(0);
    ASSERT_TRUE(first);

    // Quickly on to page 2, before any download has arrived: the first cell is reused for it.
    pageForward();
    pageForward();
    ASSERT_EQ(gallery->selectedImage, 2);
    ASSERT_EQ(pageCell(2), first);
    ASSERT_EQ(service->heldCount(), 3u);
    EXPECT_TRUE(gallery->activityIndicator->isAnimating());

    // Page 0's data arrives late: it goes to page 0's entry, not into the cell.
    ASSERT_TRUE(service->release(fileOf("e0")));
    settle();
    EXPECT_EQ(indexOf(gallery->filteredWallpapers[0]->image), 0);
    EXPECT_TRUE(gallery->filteredWallpapers[0]->loaded);
    EXPECT_EQ(indexOf(first->wallpaperImage->image()), std::nullopt);
    EXPECT_EQ(first->wallpaperImage->alpha(), 0);
    EXPECT_FALSE(gallery->filteredWallpapers[2]->loaded);

    ASSERT_TRUE(service->release(fileOf("e2")));
    settle();
    EXPECT_EQ(indexOf(first->wallpaperImage->image()), 2);
    EXPECT_EQ(first->wallpaperImage->alpha(), 1);
    tap(gallery->saveButton.get());
    settle();
    ASSERT_EQ(album->writtenImages().size(), 1u);
    EXPECT_EQ(indexOf(album->writtenImages()[0]), 2);

    // Page 0 shows its kept image at once when it comes back.
    pageBack();
    pageBack();
    settle();
    EXPECT_EQ(indexOf(pageCell(0)->wallpaperImage->image()), 0);
    EXPECT_EQ(service->heldCount(), 2u) << "only page 1's two downloads are still held";
}
