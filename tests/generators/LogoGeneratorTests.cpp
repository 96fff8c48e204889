/*
 * Drives the logo generator screen through the GeneratorTest fixture's folder, main queue,
 * defaults, album, console and banner history. writePicture puts PNG files of a given age into the
 * album folder. openWithoutHint stores the first-show key so the hint banner stays away.
 * openPicker and pickWithCrop step through the image picker from the screen's button to a chosen
 * crop. The tests cover the hint rule, the layout, picking and applying images, a very large
 * photo, the picker's setup, the clover in the saved file, and the order of the save banner and
 * the console message.
 */
#include "platform/graphics/PngCodec.h"
#include "platform/kits/AnimatableButton.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/generators/GeneratorFixture.h"
#include "tests/platform/graphics/PixelProbe.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestSupport.h"

namespace generatorstest {
namespace {

using graphics::Color;
using graphics::Rect;
using graphicstest::mix;
using graphicstest::pixelNear;

// Where the logo's first colour ends up at row `y` of an image `height` rows high.
Color logoColorAt(double y, double height)
{
    // White is at the bottom: y 19.5 of 20 mixes at 0.025 (almost white), and y 0.5 mixes at 0.975
    // (almost dark grey).
    return mix(Color::whiteColor(), Color::darkGrayColor(), 1 - y / height);
}

class LogoGeneratorTest : public GeneratorTest {
protected:
    // secondsAgo sets the file's age. The tests below pick the file written 10 s ago at index 0
    // and the one written 60 s ago at index 1.
    void writePicture(const std::string& name, const graphics::Image& image, int secondsAgo)
    {
        const auto path = folder / "album" / name;
        testsupport::writeFileBytes(path, *graphics::encodePNG(image), secondsAgo);
    }

    std::shared_ptr<LogoGeneratorViewController> openWithoutHint()
    {
        // As the first test shows, any stored value for the key hides the hint, so true is enough.
        defaults->setBool(true, LogoGeneratorViewController::firstShowKey);
        return open<LogoGeneratorViewController>("logoGenerator");
    }

    // Opens the picker from the screen's button and waits for its thumbnails.
    std::shared_ptr<services::ImagePickerController> openPicker(LogoGeneratorViewController& screen)
    {
        screen.loadImageTapped(nullptr);
        main.runFor(0.5);
        auto picker =
            std::dynamic_pointer_cast<services::ImagePickerController>(screen.presentedViewController());
        if (picker) {
            // Waits up to 20 s until every thumbnail has loaded, so that picking by index does not
            // race the loading.
            main.queue().runUntil([&] { return picker->loadedThumbnailCount() == picker->thumbnailCount(); },
                                  20.0);
        }
        return picker;
    }

    // Picks picture `index` in the picker, moves the crop away from the centre and chooses it.
    void pickWithCrop(LogoGeneratorViewController& screen, std::size_t index)
    {
        auto picker = openPicker(screen);
        ASSERT_TRUE(picker);
        ASSERT_TRUE(picker->pickImageAt(index));
        // The crop is chosen only after the picker has entered its editing step.
        ASSERT_TRUE(main.queue().runUntil([&] { return picker->isEditing(); }, 20.0));
        // Moves the crop far from the centre, so a screen that showed the crop instead of the
        // whole picture would fail the pixel checks.
        picker->moveCrop(1000, 0);
        ASSERT_TRUE(picker->chooseCrop());
        main.runFor(0.5);
        EXPECT_FALSE(screen.presentedViewController()) << "the screen dismissed the picker";
    }
};

TEST_F(LogoGeneratorTest, TheHintShowsOnEveryLoadUntilTheKeyHoldsAValueWhichThenBecomesFalse)
{
    struct Case {
        const char* name;
        std::function<void()> store; // empty: the key stays absent
        bool hint;
    };
    // The two absent cases show that the hint comes back on every load, because showing it stores
    // nothing.
    const Case cases[] = {
        {"absent, first load", {}, true},
        {"absent, second load", {}, true},
        {"true", [&] { defaults->setBool(true, LogoGeneratorViewController::firstShowKey); }, false},
        {"false", [&] { defaults->setBool(false, LogoGeneratorViewController::firstShowKey); }, false},
        {"a number", [&] { defaults->setInteger(7, LogoGeneratorViewController::firstShowKey); }, false},
        {"a text", [&] { defaults->setObject("yes", LogoGeneratorViewController::firstShowKey); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the key removed and the banner history cleared, so earlier cases
        // do not leak into it.
        defaults->removeObjectForKey(LogoGeneratorViewController::firstShowKey);
        if (c.store) {
            c.store();
        }
        kits::BannerQueue::defaultQueue().clearHistory();
        ASSERT_TRUE(open<LogoGeneratorViewController>("logoGenerator"));
        main.runFor(0.5);
        EXPECT_EQ(onScreen().shows("Black or white png images"), c.hint);

        if (c.hint) {
            ASSERT_EQ(banners().size(), 1u);
            EXPECT_EQ(banners()[0].title, "Black or white png images");
            EXPECT_EQ(banners()[0].subtitle, "Import only images with transparent backgrounds");
            EXPECT_EQ(banners()[0].style, kits::BannerStyle::info);
            EXPECT_FALSE(defaults->objectForKey(LogoGeneratorViewController::firstShowKey))
                << "nothing is stored";
        } else {
            EXPECT_TRUE(banners().empty());
            // Once the key holds any value, of any type, loading rewrites it as false.
            EXPECT_EQ(defaults->objectForKey(LogoGeneratorViewController::firstShowKey),
                      nlohmann::json(false));
        }
        settle();
        // Clearing the root controller lets the next case load a fresh screen.
        window->setRootViewController(nullptr);
    }
}

TEST_F(LogoGeneratorTest, TheLayoutCentresTheLogoOnTheCanvasAndStacksTheButtons)
{
    auto screen = openWithoutHint();
    ASSERT_TRUE(screen);
    const std::pair<const char*, std::shared_ptr<ui::View>> views[] = {
        {"generatorView", screen->generatorView.get()},
        {"imageView", screen->imageView.get()},
        {"saveButton", screen->saveButton.get()},
        {"addImageButton", screen->addImageButton.get()},
    };
    // Frames in points on a 390 x 844 screen. The 201 x 177 image view is centred: (390 − 201) / 2
    // = 94.5 and (844 − 177) / 2 = 333.5.
    const Rect expected[] = {
        {0, 0, 390, 844}, {94.5, 333.5, 201, 177}, {160, 752, 70, 70}, {94.5, 712, 201, 30}};
    for (std::size_t i = 0; i < std::size(views); ++i) {
        ASSERT_TRUE(views[i].second) << views[i].first << " is not connected";
        EXPECT_EQ(views[i].second->frame(), expected[i]) << views[i].first;
    }
    const Rect title = screen->logoGeneratorTitleLabel->frame();
    EXPECT_EQ(title.minX(), 5);
    EXPECT_EQ(title.minY(), 80);
    EXPECT_EQ(title.width(), 380);
    EXPECT_TRUE(screen->imageView->isDescendantOf(*screen->generatorView))
        << "the logo is saved with the canvas";
}

TEST_F(LogoGeneratorTest, PickingShowsTheWholePictureTintedAndEachPickOrApplyReplacesIt)
{
    // 40 x 20: the left half opaque, the right half transparent; 10 x 10 fully opaque.
    writePicture(
        "wide.png",
        *graphicstest::makeImage(
            40, 20, 1, [](int x, int) { return x < 20 ? Color::rgb(1, 0, 0) : Color::clearColor(); }),
        60);
    writePicture("square.png",
                 *graphicstest::makeImage(10, 10, 1, [](int, int) { return Color::rgb(0, 0, 1); }), 10);
    auto screen = openWithoutHint();
    ASSERT_TRUE(screen);

    // Index 1 is wide.png, the older of the two files.
    pickWithCrop(*screen, 1); // wide.png; the crop is a square of its right half
    auto shown = screen->imageView->image();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 40) << "the original, not the crop";
    EXPECT_EQ(shown->pixelHeight(), 20);
    // Bottom row 19 is almost white and top row 0 almost dark grey. Column 30, in the transparent
    // half, stays clear.
    EXPECT_TRUE(pixelNear(*shown, 5, 19, logoColorAt(19.5, 20)));
    EXPECT_TRUE(pixelNear(*shown, 5, 0, logoColorAt(0.5, 20)));
    EXPECT_TRUE(pixelNear(*shown, 30, 10, Color::clearColor()));

    pickWithCrop(*screen, 0); // square.png
    ASSERT_TRUE(screen->imageView->image());
    EXPECT_EQ(screen->imageView->image()->pixelWidth(), 10);

    // Apply replaces the picked image with the 600 x 600 sample.
    screen->applyButtonTapped(nullptr);
    ASSERT_TRUE(screen->imageView->image());
    EXPECT_EQ(screen->imageView->image()->size(), graphics::Size(600, 600)) << "the sample clover";

    // Cancelling keeps what is shown.
    const auto beforeCancel = screen->imageView->image();
    auto picker = openPicker(*screen);
    ASSERT_TRUE(picker);
    picker->cancel();
    main.runFor(0.5);
    EXPECT_FALSE(screen->presentedViewController());
    // Compares pointers, so the very same image object must still be shown.
    EXPECT_EQ(screen->imageView->image(), beforeCancel);
}

TEST_F(LogoGeneratorTest, APhotoLargerThanAWholeDecodeTakesIsImportedWholeAndDrawn)
{
    // Opaque, so its logo is the whole square in the gradient.
    const auto bytes = testsupport::largeGreyFile(graphics::ImageFormat::jpeg, 9000, 9000);
    testsupport::writeFileBytes(folder / "album" / "Wallpaper-20240101-120000.jpg", bytes);
    auto screen = openWithoutHint();
    ASSERT_TRUE(screen);
    pickWithCrop(*screen, 0);

    // The square logo fits the 201 x 177 image view at (94.5, 333.5) as a centred 177 x 177 square.
    const auto frame = onScreen().render();
    ASSERT_TRUE(frame);
    // The frame is wrapped at scale 1, so the probe coordinates below are in points.
    const auto drawn = graphics::Image::withBitmap(frame, 1, true);
    const Color background = *screen->generatorView->backgroundColor();
    const struct {
        const char* where;
        int x, y;
        Color expected;
    } probes[] = {
        {"the logo near its top", 195, 345, logoColorAt(345 - 333.5, 177)},
        {"the logo's middle", 195, 422, logoColorAt(422 - 333.5, 177)},
        {"the logo near its bottom", 195, 500, logoColorAt(500 - 333.5, 177)},
        {"beside the square, inside the image view", 100, 422, background},
    };
    for (const auto& probe : probes) {
        EXPECT_TRUE(pixelNear(*drawn, probe.x, probe.y, probe.expected, 0.04)) << probe.where;
    }
}

TEST_F(LogoGeneratorTest, ThePickerIsAskedForTheLibraryWithItsEditingStep)
{
    auto screen = openWithoutHint();
    ASSERT_TRUE(screen);
    auto picker = openPicker(*screen);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing());
    EXPECT_EQ(picker->sourceType(), services::ImagePickerControllerSourceType::photoLibrary);
    EXPECT_EQ(picker->delegate().get(), screen.get());

    // An answer without an image only dismisses the picker.
    screen->imagePickerController(*picker,
                                  {{services::ImagePickerInfoKey::imageURL, std::string("file:///x")}});
    main.runFor(0.5);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(screen->imageView->image());
}

TEST_F(LogoGeneratorTest, TheSavedFileShowsTheCloverWhiteAtItsBottomAndDarkGreyAtItsTop)
{
    // Saving goes to the folder album, so onlySavedImage can read the file back.
    useFolderAlbum();
    auto screen = openWithoutHint();
    ASSERT_TRUE(screen);
    // Apply loads the sample clover before saving.
    screen->applyButtonTapped(nullptr);
    screen->saveButtonTapped(nullptr);
    settle();
    EXPECT_EQ(bannerTitles(), std::vector<std::string>{"Saved"});
    EXPECT_TRUE(consoleHas("Image Saved"));

    const auto saved = onlySavedImage();
    ASSERT_TRUE(saved);
    const graphics::Image& image = *saved;
    // 1170 pixels is the 390-point screen at scale 3.
    ASSERT_EQ(image.pixelWidth(), 1170);

    // The 600 x 600 clover fits the 201 x 177 image view as a centred 177 x 177 square at
    // (106.5, 333.5) points; (u, v) are clover pixels, mapped to saved pixels.
    const double side = 177, left = 106.5, top = 333.5;
    // Clover pixel (u, v) maps to points as left + (u + 0.5) · 177 / 600, then to pixels times 3.
    // For example, (300, 300) gives 195.15 and 422.15 points, which is pixel (585, 1266).
    auto at = [&](double u, double v) {
        return std::pair<int, int>{int((left + (u + 0.5) * side / 600) * 3),
                                   int((top + (v + 0.5) * side / 600) * 3)};
    };
    const Color background = *screen->generatorView->backgroundColor();
    const struct {
        const char* where;
        double u, v;
        Color expected;
    } probes[] = {
        {"stem's end, near the bottom", 505, 550, logoColorAt(550.5, 600)},
        {"top leaf, near the top", 300, 200, logoColorAt(200.5, 600)},
        {"centre", 300, 300, logoColorAt(300.5, 600)},
        {"top-left corner, no clover", 40, 40, background},
        {"bottom-left corner, no clover", 40, 560, background},
    };
    for (const auto& probe : probes) {
        const auto [x, y] = at(probe.u, probe.v);
        EXPECT_TRUE(pixelNear(image, x, y, probe.expected, 0.04)) << probe.where;
    }
    // The bottom is much lighter than the top.
    EXPECT_GT(image.colorAt(at(505, 550).first, at(505, 550).second).red,
              image.colorAt(at(300, 200).first, at(300, 200).second).red + 0.3);
}

TEST_F(LogoGeneratorTest, ImageSavedFollowsTheBannerOnlyOnSuccess)
{
    auto screen = openWithoutHint();
    ASSERT_TRUE(screen);
    // The console is cleared so that only messages from the saves below are counted.
    console.clear();

    album->failWith(foundation::Error{"no space left"});
    screen->saveButtonTapped(nullptr);
    settle();
    // A failed save writes no console line.
    EXPECT_TRUE(console.lines().empty());

    album->failWith(std::nullopt);
    kits::BannerQueue::defaultQueue().clearHistory();
    screen->saveButtonTapped(nullptr);
    // Waits up to 5 s for the console line, because the save finishes later on the main queue.
    main.queue().runUntil([&] { return !console.lines().empty(); }, 5.0);
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Image Saved"});
    // The banner history already holds "Saved" when the console line appears.
    EXPECT_EQ(bannerTitles(), std::vector<std::string>{"Saved"}) << "the banner came first";
}

} // namespace
} // namespace generatorstest
