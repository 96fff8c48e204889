/*
 * Tests the photo-library picker over a FolderPhotoAlbum built in a temporary directory.
 * Thumbnails load, the newest file comes first, and a tap or pickImageAt answers the delegate with
 * the decoded original and its file URL; editing adds a crop, and files that do not decode cannot
 * be picked. The fixture writes three files with set ages. presentPicker shows the picker on the
 * ScreenFixture and waits for every thumbnail, and waitForAnswer spins the main queue until
 * RecordingDelegate holds an answer. RecordingDelegate dismisses the picker itself, which the
 * tests check through the window's top view controller.
 */
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PngCodec.h"
#include "platform/services/FolderPhotoAlbum.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/services/ScreenFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using services::ImagePickerController;
using services::ImagePickerInfo;
using services::ImagePickerInfoKey;

// Packed colours compared directly with Image::pixel; halves() puts red at x 0 to 3 and blue at x
// 4 to 7 on every row.
constexpr std::uint32_t red = 0xffff0000;
constexpr std::uint32_t blue = 0xff0000ff;

// 8 x 4 pixels: the left half red, the right half blue.
graphics::ImagePtr halves()
{
    std::vector<std::uint32_t> pixels(8 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            pixels[y * 8 + x] = x < 4 ? red : blue;
        }
    }
    return *graphics::Image::create(8, 4, 1, pixels);
}

// PNG or, for a ".webp" name, lossless WebP: the album holds both kinds.
void writePicture(const std::filesystem::path& path, const graphics::Image& image, int secondsAgo)
{
    const auto bytes = path.extension() == ".webp"
                           ? testsupport::webpFile(image, testsupport::WebpKind::lossless)
                           : *graphics::encodePNG(image);
    testsupport::writeFileBytes(path, bytes, secondsAgo);
}

class RecordingDelegate : public services::ImagePickerControllerDelegate {
public:
    void imagePickerController(ImagePickerController& picker, const ImagePickerInfo& info) override
    {
        answers.push_back(info);
        // Dismissing from inside the callback is what brings the window's top view controller back
        // to the root.
        picker.dismiss(true);
    }
    std::vector<ImagePickerInfo> answers;
};

class ImagePickerTest : public testing::Test {
protected:
    ImagePickerTest()
    {
        // File ages decide the order: newer.png is 10 seconds old, older.webp 60 and broken.png
        // 120, so they list as indexes 0, 1 and 2.
        std::filesystem::create_directories(dir / "album");
        writePicture(dir / "album" / "older.webp", *halves(), 60);
        writePicture(dir / "album" / "newer.png",
                     *graphics::Image::create(2, 2, 1, std::vector<std::uint32_t>(4, blue)).value(), 10);
        // Text under a .png name gives a file that is listed as a photo but does not decode.
        std::ofstream(dir / "album" / "broken.png") << "not a picture";
        // The ofstream temporary on the line above is destroyed, and so flushed, before this, so
        // the write cannot reset the time set here.
        std::filesystem::last_write_time(dir / "album" / "broken.png",
                                         std::filesystem::file_time_type::clock::now() -
                                             std::chrono::seconds(120));
    }

    std::shared_ptr<ImagePickerController> presentPicker(bool allowsEditing)
    {
        auto picker =
            ImagePickerController::create(std::make_shared<services::FolderPhotoAlbum>(dir / "album"));
        picker->setDelegate(delegate);
        picker->setAllowsEditing(allowsEditing);
        picker->setSourceType(services::ImagePickerControllerSourceType::photoLibrary);
        screen.root->present(picker, true);
        screen.main.runUntilIdle();
        // Thumbnails load off the main queue; the wait ends once all are loaded or after 20
        // seconds, and a timeout fails the check but still returns the picker.
        EXPECT_TRUE(screen.main.queue().runUntil(
            [&] { return picker->loadedThumbnailCount() == picker->thumbnailCount(); }, 20.0));
        return picker;
    }
    // Generous: picking decodes whole photos of 8192 x 8192 on a worker, slow under the sanitizers on a
    // busy machine; an answer ends the wait at once.
    bool waitForAnswer()
    {
        return screen.main.queue().runUntil([&] { return !delegate->answers.empty(); }, 120.0);
    }
    // The window as drawn now, at one pixel a point.
    graphics::ImagePtr drawnScreen()
    {
        // The bitmap is the window's size at scale 1, so a point in window coordinates is the
        // pixel to read.
        const auto size = screen.window->bounds().size;
        auto context = graphics::GraphicsContext::create(
            graphics::Bitmap::create(int(size.width), int(size.height)).value(), 1);
        ui::ViewRenderer::render(*screen.window, context);
        return context->makeImage();
    }
    // The drawn grey at a fraction across thumbnail `index`, halfway down it.
    double thumbnailGreyAt(const graphics::Image& drawn, ImagePickerController& picker, std::size_t index,
                           double across)
    {
        auto thumbnail = picker.view()->viewWithIdentifier("imagePicker.photo." + std::to_string(index));
        const auto bounds = thumbnail->bounds();
        // across 0 is the thumbnail's left edge and 1 its right edge; the point is converted to
        // window coordinates to index the drawn image.
        const auto point =
            thumbnail->convertPointToView({bounds.minX() + across * bounds.width(), bounds.midY()}, nullptr);
        // Only the red channel is read; for the grey pictures checked here it stands for the grey
        // level.
        return drawn.colorAt(int(point.x), int(point.y)).red;
    }

    servicestest::ScreenFixture screen;
    testsupport::TemporaryDirectory dir;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ImagePickerTest, TappingAThumbnailAnswersTheOriginalImage)
{
    auto picker = presentPicker(false);
    // Three files, including the one that does not decode, and one thumbnail for each.
    ASSERT_EQ(picker->thumbnailCount(), 3u);
    EXPECT_EQ(picker->files()[0].filename(), "newer.png") << "newest first";
    EXPECT_EQ(picker->files()[1].filename(), "older.webp");

    // Index 1 is older.webp, the 8 x 4 red and blue picture.
    auto second = picker->view()->viewWithIdentifier("imagePicker.photo.1");
    ASSERT_TRUE(second);
    screen.window->sendTap(
        second->convertPointToView({second->bounds().midX(), second->bounds().midY()}, nullptr));
    ASSERT_TRUE(waitForAnswer());
    screen.main.runUntilIdle();

    const auto& info = delegate->answers.at(0);
    const auto original = services::imageForKey(info, ImagePickerInfoKey::originalImage);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->pixelWidth(), 8);
    EXPECT_EQ(original->pixel(0, 0), red);
    EXPECT_EQ(original->pixel(7, 3), blue);
    // Without allowsEditing the answer holds no edited image.
    EXPECT_FALSE(services::imageForKey(info, ImagePickerInfoKey::editedImage));
    EXPECT_EQ(std::get<std::string>(info.at(ImagePickerInfoKey::imageURL)),
              "file://" + (dir / "album" / "older.webp").string());
    EXPECT_EQ(screen.window->topViewController(), screen.root) << "the delegate dismissed the picker";
}

TEST_F(ImagePickerTest, EditingAnswersTheCropBesideTheWholeOriginal)
{
    auto picker = presentPicker(true);
    // With editing allowed, pickImageAt opens the crop editor instead of answering; the decode is
    // not immediate, so the test waits for isEditing.
    ASSERT_TRUE(picker->pickImageAt(1));
    ASSERT_TRUE(screen.main.queue().runUntil([&] { return picker->isEditing(); }, 20.0));
    // The image is 8 x 4, so the centred square is 4 x 4 at x (8 - 4) / 2 = 2.
    EXPECT_EQ(picker->cropRect(), graphics::Rect(2, 0, 4, 4)) << "starts as the centred square";
    picker->moveCrop(1000, 1000);
    // The move of 1000,1000 is clamped: x stops at 8 - 4 = 4 and y at 4 - 4 = 0.
    EXPECT_EQ(picker->cropRect(), graphics::Rect(4, 0, 4, 4)) << "kept inside the image";
    // chooseCrop answers at once: the delegate holds the answer without the queue being run.
    ASSERT_TRUE(picker->chooseCrop());

    ASSERT_EQ(delegate->answers.size(), 1u);
    const auto& info = delegate->answers[0];
    const auto original = services::imageForKey(info, ImagePickerInfoKey::originalImage);
    const auto edited = services::imageForKey(info, ImagePickerInfoKey::editedImage);
    ASSERT_TRUE(original && edited);
    EXPECT_EQ(original->pixelWidth(), 8) << "the original is whole";
    EXPECT_EQ(edited->pixelWidth(), 4);
    // The crop at x 4 lies wholly in the blue half, so its first pixel is blue.
    EXPECT_EQ(edited->pixel(0, 0), blue);
    EXPECT_EQ(std::get<graphics::Rect>(info.at(ImagePickerInfoKey::cropRect)), graphics::Rect(4, 0, 4, 4));
}

TEST_F(ImagePickerTest, CancelAndUnreadableFiles)
{
    auto picker = presentPicker(false);
    // Index 2 is broken.png and index 3 is past the three files; both return false without calling
    // the delegate.
    EXPECT_FALSE(picker->pickImageAt(2)) << "a file that does not decode cannot be picked";
    EXPECT_FALSE(picker->pickImageAt(3));
    EXPECT_TRUE(delegate->answers.empty());

    // A delegate without its own cancel handling gets the platform's: the picker goes away.
    picker->cancel();
    screen.main.runUntilIdle();
    EXPECT_EQ(screen.window->topViewController(), screen.root);
    EXPECT_TRUE(delegate->answers.empty());
}

} // namespace

namespace {

// Saved wallpapers keep the size they were published in, up to past what a whole decode takes.
TEST_F(ImagePickerTest, PhotosOfAnySizeShowAsThumbnailsAndArePickedWholeAtTheScreensPixels)
{
    struct Case {
        std::string name;
        graphics::ImageFormat format;
        std::string file;
        int side;
    };
    // The 9000 case is over the limit named in its label, yet it must still show a thumbnail and
    // be picked like the others.
    const std::vector<Case> cases{
        {"8192 x 8192 JPEG", graphics::ImageFormat::jpeg, "large.jpg", 8192},
        {"8192 x 8192 PNG", graphics::ImageFormat::png, "large.png", 8192},
        {"8192 x 8192 WebP", graphics::ImageFormat::webp, "large.webp", 8192},
        {"9000 x 9000 JPEG, over the bitmap limit", graphics::ImageFormat::jpeg, "larger.jpg", 9000},
    };
    // Each pass adds one large file, the newest, so it lists at index 0 and shifts the fixture's
    // files to 1 to 3; removing it at the end leaves the album as the next pass expects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grey ramp runs from black on the left to white on the right.
        testsupport::writeFileBytes(dir / "album" / c.file,
                                    testsupport::largeGreyFile(c.format, c.side, c.side));
        // The delegate is shared across passes, so earlier answers are cleared before waiting for
        // this one.
        delegate->answers.clear();
        auto picker = presentPicker(false);
        ASSERT_EQ(picker->files()[0].filename(), c.file);

        // The square thumbnail shows the whole square picture; the unreadable file stays a grey square.
        const auto drawn = drawnScreen();
        EXPECT_NEAR(thumbnailGreyAt(*drawn, *picker, 0, 0.1), 0.1, 0.03);
        EXPECT_NEAR(thumbnailGreyAt(*drawn, *picker, 0, 0.9), 0.9, 0.03);
        // Index 3 is broken.png, drawn as a flat grey whose red is about 0.85.
        EXPECT_NEAR(thumbnailGreyAt(*drawn, *picker, 3, 0.5), 0.85, 0.01);

        ASSERT_TRUE(picker->pickImageAt(0));
        ASSERT_TRUE(waitForAnswer());
        screen.main.runUntilIdle();
        const auto original =
            services::imageForKey(delegate->answers.at(0), ImagePickerInfoKey::originalImage);
        ASSERT_TRUE(original);
        // The whole picture (the ramp from end to end) in the 1170 pixels of the screen's width.
        EXPECT_EQ(original->size(), graphics::Size(c.side, c.side));
        // size() keeps the picture's own side of 8192 or 9000, while the bitmap holds 1170 pixels
        // on each side.
        EXPECT_EQ(original->pixelWidth(), 1170);
        EXPECT_EQ(original->pixelHeight(), 1170);
        EXPECT_NEAR(original->colorAt(0, 585).red, 0.0, 0.02);
        // The ramp runs from 0 to 1 across the width, so pixel 585 of 1170 reads about 0.5.
        EXPECT_NEAR(original->colorAt(585, 585).red, 0.5, 0.02);
        EXPECT_NEAR(original->colorAt(1169, 585).red, 1.0, 0.02);
        std::filesystem::remove(dir / "album" / c.file);
    }
}

} // namespace
