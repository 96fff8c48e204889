/*
 * Tests the gallery's paging: which rows keep a decoded image as the user pages through, and how
 * far the load window reaches at the list's ends. It also covers drags that end exactly on a page
 * boundary or bounce on an empty gallery, the fade-in and save-icon animations of each new page,
 * and how wallpapersPassed changes on a reload after a sort.
 */
#include "platform/kits/AnimatableButton.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animator.h"
#include "tests/gallery/GalleryFixture.h"

#include <numeric>

using namespace gallerytest;
using Rows = std::vector<std::int64_t>;

namespace {

Rows range(std::int64_t first, std::int64_t last)
{
    // Inclusive at both ends: range(9, 12) gives {9, 10, 11, 12}.
    Rows rows(static_cast<std::size_t>(last - first + 1));
    std::iota(rows.begin(), rows.end(), first);
    return rows;
}

} // namespace

TEST_F(GalleryTest, ReleaseWindowsBehindFireAtTheTenthPageAndEveryEighthAfter)
{
    addEntries(20);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    EXPECT_EQ(loadedRows(), Rows{0});

    // Pages count from 0, so page 9 is the tenth and page 17 the eighth after it. At page 17 every
    // row before it is released again.
    for (int page = 1; page <= 17; ++page) {
        pageForward();
        settle();
        ASSERT_EQ(gallery->selectedImage, page);
        ASSERT_EQ(displayedIds(), std::vector<std::string>{"e" + std::to_string(page)});
        SCOPED_TRACE(page);
        if (page <= 8) {
            EXPECT_EQ(loadedRows(), range(0, page));
        } else if (page < 17) {
            // Everything through page 9 went; page 9's own download, started by its display, came
            // back after the window.
            EXPECT_EQ(loadedRows(), range(9, page));
        } else {
            EXPECT_EQ(loadedRows(), Rows{17});
        }
    }
    // Pages 0 through 17 are each downloaded once: 18 files.
    EXPECT_EQ(service->memory.fetchedFiles().size(), 18u)
        << "released pages are not fetched until shown again";
}

TEST_F(GalleryTest, TheWindowAheadStopsAtTheEndOfTheList)
{
    addEntries(10);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    for (int page = 1; page <= 9; ++page) {
        pageForward();
        settle();
    }
    // Row 9 is the last of 10 rows, and it alone holds an image.
    EXPECT_EQ(loadedRows(), Rows{9});
    for (int page = 8; page >= 1; --page) {
        pageBack();
        settle();
    }
    EXPECT_EQ(gallery->selectedImage, 1);
    EXPECT_EQ(loadedRows(), range(1, 9));
    EXPECT_EQ(gallery->wallpapersPassed, -7);

    pageForward();
    settle();
    EXPECT_EQ(gallery->selectedImage, 2);
    // One step forward leaves only row 1 loaded and wallpapersPassed at 1.
    EXPECT_EQ(loadedRows(), Rows{1});
    EXPECT_EQ(gallery->wallpapersPassed, 1);

    // The page on screen keeps the image it was given; its entry has none until shown again.
    auto cell = pageCell(2);
    ASSERT_TRUE(cell);
    EXPECT_EQ(indexOf(cell->wallpaperImage->image()), 2);
    const auto entry = gallery->filteredWallpapers[2];
    EXPECT_FALSE(entry->loaded);
    EXPECT_EQ(entry->image, nullptr);
    // Saving a page whose entry has no image only logs; nothing reaches the album and no banner
    // appears.
    tap(gallery->saveButton.get());
    settle();
    EXPECT_TRUE(console.contains("image couldn't be saved, image is nil "));
    EXPECT_EQ(album->writeCount(), 0);
    EXPECT_TRUE(banners().empty());
}

TEST_F(GalleryTest, ADragReleasedOnAPageBoundaryLeavesThePageAtRestAsItWas)
{
    addEntries(3);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    drag(380, -10, 0.2); // exactly one page, the finger at rest before it lifts
    settle();
    // The page moved to e1, yet selectedImage still reads 0; the next forward page then reads 2.
    EXPECT_EQ(displayedIds(), std::vector<std::string>{"e1"});
    EXPECT_EQ(gallery->selectedImage, 0);
    pageForward();
    EXPECT_EQ(gallery->selectedImage, 2);
}

TEST_F(GalleryTest, AnEmptyGalleryThatBouncesKeepsItsPageAtRest)
{
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    // A drag back on an empty gallery only bounces; nothing is selected or counted.
    pageBack();
    settle();
    EXPECT_TRUE(gallery->collectionView->visibleCells().empty());
    EXPECT_EQ(gallery->selectedImage, 0);
    EXPECT_EQ(gallery->wallpapersPassed, 0);
    tap(gallery->saveButton.get());
    settle();
    EXPECT_EQ(album->writeCount(), 0);
    EXPECT_FALSE(console.contains("image couldn't be saved, image is nil "));
}

TEST_F(GalleryTest, EveryPageFadesInAndShowsTheSaveIcon)
{
    addEntries(2);
    // Order 2 and image 2 make the ad the third row, page 2.
    addEntry("ad", 2, 2, {{"isAd", true}, {"adLink", "https://ads.example.com"}});
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    for (int page = 1; page <= 2; ++page) {
        drag(350, 100);
        // 0.05 s in, the fade and the save-button transition are still running, so they can be
        // found among the running animations.
        main.runFor(0.05);
        auto cell = pageCell(page);
        ASSERT_TRUE(cell);
        bool fading = false;
        bool iconTransition = false;
        for (const auto& animation : ui::Animator::runningAnimations()) {
            // A page's fade is a 2.0 s alpha animation of its cell with no delay; the icon's is a
            // 1.4 s transition on the save button.
            fading |= animation.view == cell && animation.property == "alpha" && animation.duration == 2.0 &&
                      animation.delay == 0 && animation.options == 0x300002;
            iconTransition |= animation.view == gallery->saveButton.get() &&
                              animation.property == "transition" && animation.duration == 1.4 &&
                              animation.options == 0x500000;
        }
        EXPECT_TRUE(fading) << "page " << page;
        EXPECT_TRUE(iconTransition) << "page " << page;
        EXPECT_EQ(cell->backgroundColor(), graphics::Color::blackColor());
        // link is weak; lock yields the gallery while it is alive.
        EXPECT_EQ(cell->link.lock(), gallery);
        settle();
    }
    EXPECT_EQ(gallery->saveButton->imageForState(ui::ControlState::normal),
              *loader->imageNamed("saveIcon.png"));
    EXPECT_EQ(indexOf(gallery->filteredWallpapers[2]->image), 2) << "an ad page downloads its image too";
}

TEST_F(GalleryTest, AReloadAfterASortCountsThePageThatLeft)
{
    addEntries(3);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    // With three entries, the first sort's reload leaves wallpapersPassed at 1.
    tap(gallery->sortingButton.get());
    settle();
    EXPECT_EQ(gallery->wallpapersPassed, 1);
    pageForward();
    pageBack(); // the last drag went back: the next reload counts -1
    const auto before = gallery->wallpapersPassed;
    tap(gallery->sortingButton.get());
    settle();
    // The reload after the backward drag counts one less than before.
    EXPECT_EQ(gallery->wallpapersPassed, before - 1);
}
