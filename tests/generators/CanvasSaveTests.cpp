/*
 * Checks what tapping save on a generator screen does. A successful write adds one to the shared
 * "totalWallpapersSaved" counter, asks for the rating prompt only when the count becomes 4, and
 * shows one success banner. A failed write shows only the error banner. A canvas of zero size, or
 * with no screenshot view, is not saved and leaves the caller's image context current. The saved
 * image has the canvas frame size, the screen scale at save time, and its alpha. Each test opens a
 * scene from the GeneratorTest fixture, taps save, settles the main queue and reads the album,
 * defaults, prompts and banners.
 */
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/MainScreen.h"
#include "platform/ui/View.h"
#include "tests/generators/GeneratorFixture.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace generatorstest {
namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

// An empty subclass, so these tests run under their own suite name.
class CanvasSaveTest : public GeneratorTest {};

// What one successful save does to the shared counter, and whether it asks for the rating prompt.
struct CounterCase {
    const char* name;
    std::optional<nlohmann::json> before; // none: the key is absent
    std::int64_t after;
    bool ratingPrompt;
};

// The gallery's prompt counts (2, 3, 6, 14, 25) bring no prompt here, and neither does any count
// after 4. For example, a stored 4 becomes 5 with no prompt.
TEST_F(CanvasSaveTest, ASuccessfulSaveCountsAndAsksForTheRatingPromptOnlyAtFour)
{
    const CounterCase cases[] = {
        {"first save anywhere", std::nullopt, 1, false},
        {"becomes 2 (a gallery threshold)", 1, 2, false},
        {"becomes 3 (a gallery threshold)", 2, 3, false},
        {"becomes 4", 3, 4, true},
        {"already 4", 4, 5, false},
        {"becomes 6 (a gallery threshold)", 5, 6, false},
        {"becomes 14 (a gallery threshold)", 13, 14, false},
        {"becomes 25 (a gallery threshold)", 24, 25, false},
        {"far past 4", 100, 101, false},
        {"not a number reads as 0", "many", 1, false},
        {"the largest value stays", largest, largest, false},
        {"one below the largest", largest - 1, largest, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row opens a new screen, so no state from the previous save carries over.
        auto screen = open<WallpaperGeneratorViewController>("textGenerator");
        ASSERT_TRUE(screen);
        defaults->removeObjectForKey("totalWallpapersSaved");
        if (c.before) {
            // Text values are stored as objects so that the read falls back to 0; numbers are
            // stored as integers.
            if (c.before->is_string()) {
                defaults->setObject(c.before->get<std::string>(), "totalWallpapersSaved");
            } else {
                defaults->setInteger(c.before->get<std::int64_t>(), "totalWallpapersSaved");
            }
        }
        prompts->calls.clear();
        kits::BannerQueue::defaultQueue().clearHistory();

        screen->saveButtonTapped(nullptr);
        // The album write is requested at the tap itself, while its answer and everything after it
        // wait for the main queue.
        EXPECT_EQ(album->writeCount(), 1);
        EXPECT_TRUE(prompts->calls.empty()) << "nothing happens before the album answers";
        main.runFor(0.5);
        EXPECT_TRUE(onScreen().shows("Saved"));
        EXPECT_TRUE(onScreen().shows("Wallpaper saved to your photos library"));
        settle();

        EXPECT_EQ(defaults->integerForKey("totalWallpapersSaved"), c.after);
        if (c.ratingPrompt) {
            ASSERT_EQ(prompts->calls.size(), 1u);
            EXPECT_EQ(prompts->calls[0].prompt, "rating");
            EXPECT_EQ(prompts->calls[0].on, screen.get());
            // Zero banners had been recorded when the prompt was asked for.
            EXPECT_EQ(prompts->calls[0].bannersBefore, 0u) << "the prompt is asked for before the banner";
        } else {
            EXPECT_TRUE(prompts->calls.empty());
        }
        const auto shown = banners();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Saved");
        EXPECT_EQ(shown[0].subtitle, "Wallpaper saved to your photos library");
        EXPECT_EQ(shown[0].style, kits::BannerStyle::success);

        // The screen is detached and a fresh recording album is made current, so the next row's
        // write count starts at 0.
        window->setRootViewController(nullptr);
        album = std::make_shared<services::RecordingPhotoAlbum>(folder / "album");
        services::PhotoAlbum::setCurrent(album);
    }
}

TEST_F(CanvasSaveTest, AFailedWriteShowsOnlyTheErrorBanner)
{
    auto screen = open<LogoGeneratorViewController>("logoGenerator");
    ASSERT_TRUE(screen);
    settle(); // the hint banner
    kits::BannerQueue::defaultQueue().clearHistory();
    // The console is cleared after opening so the check for "Image Saved" covers only this save.
    console.clear();
    // At 3 a success would make 4 and ask for the rating; the failed write must leave 3 and ask
    // for nothing.
    defaults->setInteger(3, "totalWallpapersSaved");
    album->failWith(foundation::Error{"access to the photo library was refused"});

    screen->saveButtonTapped(nullptr);
    main.runFor(0.5);
    EXPECT_TRUE(onScreen().shows("Error"));
    EXPECT_TRUE(onScreen().shows("The Wallpaper couldn't be saved"));
    EXPECT_FALSE(onScreen().shows("Saved"));
    settle();

    EXPECT_EQ(album->writeCount(), 1);
    EXPECT_EQ(defaults->integerForKey("totalWallpapersSaved"), 3);
    EXPECT_TRUE(prompts->calls.empty());
    const auto shown = banners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].subtitle, "The Wallpaper couldn't be saved");
    EXPECT_EQ(shown[0].style, kits::BannerStyle::warning);
    EXPECT_FALSE(consoleHas("Image Saved"));
}

TEST_F(CanvasSaveTest, ACanvasThatRendersNothingIsNotSaved)
{
    auto screen = open<WallpaperGeneratorViewController>("textGenerator");
    ASSERT_TRUE(screen);

    struct Case {
        const char* name;
        std::function<void()> breakCanvas;
    };
    // Each case breaks the canvas in one way: zero width, zero height, or no screenshot view at
    // all.
    const Case cases[] = {
        {"zero width",
         [&] {
             screen->screenshotView->setFrame({0, 0, 0, 844});
         }},
        {"zero height",
         [&] {
             screen->screenshotView->setFrame({0, 0, 390, 0});
         }},
        {"outlet not connected", [&] { screen->screenshotView = nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        c.breakCanvas();
        // A context of someone else's is current: the save must neither draw into it nor end it.
        graphics::beginImageContext({10, 10}, false, 1);
        // The context begun just before the save, which must still be current afterwards.
        const auto outer = graphics::currentContext();

        screen->saveButtonTapped(nullptr);

        EXPECT_EQ(graphics::currentContext(), outer);
        graphics::endImageContext();
        // Exactly one console line, and no album write, banner or counter.
        EXPECT_EQ(console.lines(), std::vector<std::string>{"No Wallpaper To Save"});
        settle();
        EXPECT_EQ(album->writeCount(), 0);
        EXPECT_TRUE(banners().empty());
        EXPECT_FALSE(defaults->objectForKey("totalWallpapersSaved"));
    }
}

TEST_F(CanvasSaveTest, TheCanvasIsRenderedAtItsFrameSizeAndTheScreensScaleWithAlpha)
{
    // Scale 2 is set before the save and 3 after it, so the image's scale of 2 shows the scale was
    // read at save time.
    graphics::setMainScreenScale(2);
    auto screen = open<LogoGeneratorViewController>("logoGenerator");
    ASSERT_TRUE(screen);
    screen->generatorView->setBackgroundColor(graphics::Color::clearColor());

    screen->saveButtonTapped(nullptr);
    graphics::setMainScreenScale(3);

    ASSERT_EQ(album->writtenImages().size(), 1u);
    const auto image = album->writtenImages()[0];
    EXPECT_EQ(image->size(), graphics::Size(390, 844));
    EXPECT_EQ(image->scale(), 2);
    // 390 points at scale 2 give 780 pixels.
    EXPECT_EQ(image->pixelWidth(), 780);
    EXPECT_EQ(image->colorAt(5, 5).alpha, 0) << "not opaque: a clear canvas stays clear";
}

TEST_F(CanvasSaveTest, TwoSavesInQuickSuccessionBothCount)
{
    auto screen = open<WallpaperGeneratorViewController>("textGenerator");
    ASSERT_TRUE(screen);
    defaults->setInteger(2, "totalWallpapersSaved");

    // Both taps request their writes before either answer runs. The counter goes 2 to 3 to 4, so
    // only the second answer asks for the rating.
    screen->saveButtonTapped(nullptr);
    screen->saveButtonTapped(nullptr);
    EXPECT_EQ(album->writeCount(), 2);
    settle();

    EXPECT_EQ(defaults->integerForKey("totalWallpapersSaved"), 4);
    ASSERT_EQ(prompts->calls.size(), 1u) << "the second answer made the count 4";
    // The first save's banner is already recorded when the prompt is asked for.
    EXPECT_EQ(prompts->calls[0].bannersBefore, 1u);
    EXPECT_EQ(bannerTitles(), (std::vector<std::string>{"Saved", "Saved"}));
}

} // namespace
} // namespace generatorstest
