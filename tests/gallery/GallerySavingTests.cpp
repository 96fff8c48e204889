/*
 * Checks what the gallery's save button does with the shared "totalWallpapersSaved" user default,
 * the prompts it asks for, the banners it shows and the images it writes to the album. Ad pages
 * open their web link instead of saving, and a page whose image download is still held ends in an
 * error banner. Each test uses the GalleryTest fixture in the same order: add entries, open the
 * gallery, settle the main queue, tap the save button, settle again. It then reads the recorded
 * prompts, the banner history, the album and the defaults.
 */
#include "platform/kits/AnimatableButton.h"
#include "tests/gallery/GalleryFixture.h"

#include <limits>

using namespace gallerytest;
using Strings = std::vector<std::string>;

namespace {

// The banners are compared exactly, so the trailing space is part of the expected subtitle.
const char* savedSubtitle = "Wallpaper saved to your photos library. Open? ";

} // namespace

TEST_F(GalleryTest, SuccessfulSavesCountAndAskForThePromptsAtTheirCounts)
{
    addEntries(1);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    // The counter starts absent and must equal the number of saves after each one, so every save
    // counts once and none is counted twice.
    for (int save = 1; save <= 26; ++save) {
        tap(gallery->saveButton.get());
        settle();
        ASSERT_EQ(defaults->integerForKey("totalWallpapersSaved"), save);
    }

    // Prompts come only at these counts within 26 saves, a notification at 2, 6, 14 and 25 and a
    // rating at 3, and each save that reaches one asks for exactly one.
    const struct {
        const char* prompt;
        std::size_t count;
    } expected[] = {
        {"notification", 2}, {"rating", 3}, {"notification", 6}, {"notification", 14}, {"notification", 25}};
    ASSERT_EQ(prompts->calls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& call = prompts->calls[i];
        EXPECT_EQ(call.prompt, expected[i].prompt);
        EXPECT_EQ(call.on, gallery.get());
        // Only the notification prompt is asked for with animation; the rating prompt is not.
        EXPECT_EQ(call.animated, call.prompt == "notification");
        // Asked for before the "Saved" banner of the same save.
        EXPECT_EQ(call.bannersBefore, expected[i].count - 1);
    }
    const auto shown = banners();
    // One success banner per save, 26 in all, with no error or extra banners mixed in.
    ASSERT_EQ(shown.size(), 26u);
    for (const auto& banner : shown) {
        EXPECT_EQ(banner.title, "Saved");
        EXPECT_EQ(banner.subtitle, savedSubtitle);
        EXPECT_EQ(banner.style, kits::BannerStyle::success);
    }
    ASSERT_EQ(album->writtenImages().size(), 26u);
    // With a single entry, every save writes the image of entry 0.
    EXPECT_EQ(indexOf(album->writtenImages().back()), 0);
}

TEST_F(GalleryTest, TheCounterAfterOneSave)
{
    // Each row gives the stored value (text, integer or absent), whether the album fails, and the
    // count, prompts and banner title expected after one save. For example, "many" is stored text,
    // reads as 0 and becomes 1; 2 becomes 3 and asks for the rating; the largest int64 stays as it
    // is instead of wrapping.
    const struct {
        const char* name;
        std::optional<std::string> text;
        std::optional<std::int64_t> count;
        bool albumFails;
        std::int64_t after;
        Strings prompts;
        std::string banner;
    } cases[] = {
        {"first save", std::nullopt, std::nullopt, false, 1, {}, "Saved"},
        {"a stored text counts as 0", "many", std::nullopt, false, 1, {}, "Saved"},
        {"saves made elsewhere", std::nullopt, 2, false, 3, {"rating"}, "Saved"},
        {"the 25th", std::nullopt, 24, false, 25, {"notification"}, "Saved"},
        {"the album fails", std::nullopt, 5, true, 5, {}, "Error"},
        {"at the largest count",
         std::nullopt,
         std::numeric_limits<std::int64_t>::max(),
         false,
         std::numeric_limits<std::int64_t>::max(),
         {},
         "Saved"},
    };
    addEntries(1);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The key is cleared first so a row never inherits the previous row's count.
        defaults->removeObjectForKey("totalWallpapersSaved");
        if (row.text) {
            defaults->setObject(*row.text, "totalWallpapersSaved");
        }
        if (row.count) {
            defaults->setInteger(*row.count, "totalWallpapersSaved");
        }
        // Passing nullopt clears a failure left by an earlier row.
        album->failWith(row.albumFails ? std::optional<foundation::Error>(foundation::Error{"disk full"})
                                       : std::nullopt);
        // Recorded prompts and banner history are cleared so each row sees only its own save.
        prompts->calls.clear();
        kits::BannerQueue::defaultQueue().clearHistory();
        ASSERT_NO_FATAL_FAILURE(openGallery());
        settle();

        tap(gallery->saveButton.get());
        // Half a second in, the banner is still on screen; after settle it must be gone.
        main.runFor(0.5);
        EXPECT_TRUE(onScreen().shows(row.banner));
        EXPECT_TRUE(onScreen().shows(row.albumFails ? "The Wallpaper couldn't be saved" : savedSubtitle));
        settle();
        EXPECT_FALSE(onScreen().shows(row.banner)) << "gone once its time is up";
        EXPECT_EQ(defaults->integerForKey("totalWallpapersSaved"), row.after);
        Strings asked;
        for (const auto& call : prompts->calls) {
            asked.push_back(call.prompt);
        }
        EXPECT_EQ(asked, row.prompts);
        const auto shown = banners();
        // Exactly one banner per save, whether it succeeds or fails.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, row.banner);
        if (row.albumFails) {
            EXPECT_EQ(shown[0].subtitle, "The Wallpaper couldn't be saved");
            EXPECT_EQ(shown[0].style, kits::BannerStyle::warning);
        }
    }
}

// Only the http and https links are opened; other schemes, text that is not a link, and a missing
// link open nothing. In every row nothing is saved.
TEST_F(GalleryTest, AnAdPageOpensItsWebLinkInsteadOfSaving)
{
    const struct {
        std::optional<std::string> link;
        bool opens;
    } cases[] = {
        {"https://ads.example.com/offer?id=7", true},
        {"http://ads.example.com", true},
        {"mailto:ads@example.com", false},
        {"photos-redirect://", false},
        {"javascript:alert(1)", false},
        {"not a link", false},
        {std::nullopt, false},
    };
    // The order goes -1, -2, … over the rows, and the ids go ad1, ad2, …, so each new ad gets a
    // lower order than the ones before.
    std::int64_t order = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.link.value_or("no link"));
        backend::Map fields{{"isAd", true}};
        if (row.link) {
            fields["adLink"] = *row.link;
        }
        // Each new entry comes first, so it is the page at rest.
        --order;
        addEntry("ad" + std::to_string(-order), order, 1, fields);
        const auto callsBefore = opener->calls().size();
        ASSERT_NO_FATAL_FAILURE(openGallery());
        settle();

        tap(gallery->saveButton.get());
        settle();
        const auto calls = opener->calls();
        // The count is taken against the calls before this row, because the opener keeps the calls
        // of earlier rows.
        ASSERT_EQ(calls.size() - callsBefore, row.opens ? 1u : 0u);
        if (row.opens) {
            EXPECT_EQ(calls.back().url, *row.link);
        }
        EXPECT_EQ(album->writeCount(), 0);
        EXPECT_TRUE(banners().empty());
        // An ad tap must not even create the counter key.
        EXPECT_FALSE(defaults->objectForKey("totalWallpapersSaved"));
    }
}

TEST_F(GalleryTest, SavingAPageWhoseImageIsStillOnItsWayReportsAnError)
{
    addEntries(1);
    // Held fetches keep the one image download pending, so the page has no image when the save
    // button is tapped.
    service->holdFetches = true;
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    ASSERT_EQ(service->heldCount(), 1u);
    tap(gallery->saveButton.get());
    settle();
    // The album is asked once but receives no image. The save ends in an Error banner and the
    // counter is never created.
    EXPECT_EQ(album->writeCount(), 1);
    EXPECT_TRUE(album->writtenImages().empty());
    ASSERT_EQ(banners().size(), 1u);
    EXPECT_EQ(banners()[0].title, "Error");
    EXPECT_FALSE(defaults->objectForKey("totalWallpapersSaved"));
}
