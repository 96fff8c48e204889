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

void PrintTo(const DownloadCase& c, std::ostream* out)
{
    *out << c.name;
}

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
    EXPECT_EQ(drawnIndex(), std::nullopt);
    EXPECT_FALSE(gallery->filteredWallpapers[2]->loaded);

    ASSERT_TRUE(service->release(fileOf("e2")));
    settle();
    EXPECT_EQ(drawnIndex(), 2);
    tap(gallery->saveButton.get());
    settle();
    ASSERT_EQ(album->writtenImages().size(), 1u);
    EXPECT_EQ(indexOf(album->writtenImages()[0]), 2);

    // Page 0 shows its kept image at once when it comes back.
    pageBack();
    pageBack();
    settle();
    EXPECT_EQ(drawnIndex(), 0);
    EXPECT_EQ(service->heldCount(), 2u) << "only page 1's two downloads are still held";
}

namespace {

struct PagingOrder {
    const char* name;
    // One letter a step: f and b page forward and back, h holds the downloads asked for from then on,
    // w lets every download through and settles, 0...4 lets the first held download of that entry
    // through, s taps the sort button.
    const char* steps;
};

void PrintTo(const PagingOrder& order, std::ostream* out)
{
    *out << order.steps;
}

class PagingOrderTest : public GalleryTest, public ::testing::WithParamInterface<PagingOrder> {
protected:
    // The page at rest shows its own entry's image at full opacity once that entry is loaded, and
    // never another page's.
    void expectThePageAtRestShowsItsOwnImage(const char* when)
    {
        const auto row = gallery->selectedImage;
        const auto& entry = *gallery->filteredWallpapers.at(static_cast<std::size_t>(row));
        const int own = std::stoi(entry.serverObjectID.substr(1));
        const auto drawn = drawnIndex();
        if (entry.loaded) {
            EXPECT_EQ(drawn, own) << when << ": page " << row << " is loaded";
        } else if (drawn) {
            EXPECT_EQ(*drawn, own) << when << ": page " << row << " shows another page's image";
        }
    }
};

} // namespace

TEST_P(PagingOrderTest, APageAtRestShowsItsOwnImageOnceItsEntryIsLoaded)
{
    addEntries(4);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    for (const char* step = GetParam().steps; *step; ++step) {
        switch (*step) {
        case 'f':
            pageForward();
            break;
        case 'b':
            pageBack();
            break;
        case 'h':
            service->holdFetches = true;
            break;
        case 'w':
            service->holdFetches = false;
            service->releaseAll();
            settle();
            break;
        case 's':
            tap(gallery->sortingButton.get());
            break;
        default:
            ASSERT_TRUE(service->release(fileOf(std::string("e") + *step))) << "nothing held for e" << *step;
            break;
        }
    }
    settle();
    expectThePageAtRestShowsItsOwnImage("at rest");

    service->holdFetches = false;
    service->releaseAll();
    settle();
    expectThePageAtRestShowsItsOwnImage("once every download has arrived");
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PagingOrderTest,
    ::testing::Values(PagingOrder{"forwardOneBackTwoWhileTheNextPageLoads", "fwhfbb"},
                      PagingOrder{"backToAKeptPageWhileThePageLeftLoads", "hfb"},
                      PagingOrder{"quickPagingThereAndBackWithLateArrivals", "hfffbbb213"},
                      PagingOrder{"aSortPutsAKeptEntryWhereAPageWasLoading", "ffbbwhfffs"},
                      // The entry on page 3 moves to page 0, shown by the other cell, which asks again;
                      // the first download arrives while the second is still on its way.
                      PagingOrder{"aLoadingEntryMovesToTheOtherCellAndItsFirstDownloadArrives", "hfffsbbb3"},
                      PagingOrder{"aReturnToALoadingPageThatArrivesLater", "hffbf2"}),
    [](const ::testing::TestParamInfo<PagingOrder>& param) { return std::string(param.param.name); });
