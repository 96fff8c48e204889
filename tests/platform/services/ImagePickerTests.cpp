#include "platform/graphics/PngCodec.h"
#include "platform/services/FolderPhotoAlbum.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/Button.h"
#include "tests/platform/services/ScreenFixture.h"
#include "tests/support/ImageFiles.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using services::ImagePickerController;
using services::ImagePickerInfo;
using services::ImagePickerInfoKey;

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
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::seconds(secondsAgo));
}

class RecordingDelegate : public services::ImagePickerControllerDelegate {
public:
    void imagePickerController(ImagePickerController& picker, const ImagePickerInfo& info) override
    {
        answers.push_back(info);
        picker.dismiss(true);
    }
    std::vector<ImagePickerInfo> answers;
};

class ImagePickerTest : public testing::Test {
protected:
    ImagePickerTest()
    {
        std::filesystem::create_directories(dir / "album");
        writePicture(dir / "album" / "older.webp", *halves(), 60);
        writePicture(dir / "album" / "newer.png",
                     *graphics::Image::create(2, 2, 1, std::vector<std::uint32_t>(4, blue)).value(), 10);
        std::ofstream(dir / "album" / "broken.png") << "not a picture";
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
        EXPECT_TRUE(screen.main.queue().runUntil([&] { return picker->loadedThumbnailCount() == 3; }, 20.0));
        return picker;
    }
    bool waitForAnswer()
    {
        return screen.main.queue().runUntil([&] { return !delegate->answers.empty(); }, 20.0);
    }

    servicestest::ScreenFixture screen;
    testsupport::TemporaryDirectory dir;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ImagePickerTest, TappingAThumbnailAnswersTheOriginalImage)
{
    auto picker = presentPicker(false);
    ASSERT_EQ(picker->thumbnailCount(), 3u);
    EXPECT_EQ(picker->files()[0].filename(), "newer.png") << "newest first";
    EXPECT_EQ(picker->files()[1].filename(), "older.webp");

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
    EXPECT_FALSE(services::imageForKey(info, ImagePickerInfoKey::editedImage));
    EXPECT_EQ(std::get<std::string>(info.at(ImagePickerInfoKey::imageURL)),
              "file://" + (dir / "album" / "older.webp").string());
    EXPECT_EQ(screen.window->topViewController(), screen.root) << "the delegate dismissed the picker";
}

TEST_F(ImagePickerTest, EditingAnswersTheCropBesideTheWholeOriginal)
{
    auto picker = presentPicker(true);
    ASSERT_TRUE(picker->pickImageAt(1));
    ASSERT_TRUE(screen.main.queue().runUntil([&] { return picker->isEditing(); }, 20.0));
    EXPECT_EQ(picker->cropRect(), graphics::Rect(2, 0, 4, 4)) << "starts as the centred square";
    picker->moveCrop(1000, 1000);
    EXPECT_EQ(picker->cropRect(), graphics::Rect(4, 0, 4, 4)) << "kept inside the image";
    ASSERT_TRUE(picker->chooseCrop());

    ASSERT_EQ(delegate->answers.size(), 1u);
    const auto& info = delegate->answers[0];
    const auto original = services::imageForKey(info, ImagePickerInfoKey::originalImage);
    const auto edited = services::imageForKey(info, ImagePickerInfoKey::editedImage);
    ASSERT_TRUE(original && edited);
    EXPECT_EQ(original->pixelWidth(), 8) << "the original is whole";
    EXPECT_EQ(edited->pixelWidth(), 4);
    EXPECT_EQ(edited->pixel(0, 0), blue);
    EXPECT_EQ(std::get<graphics::Rect>(info.at(ImagePickerInfoKey::cropRect)), graphics::Rect(4, 0, 4, 4));
}

TEST_F(ImagePickerTest, CancelAndUnreadableFiles)
{
    auto picker = presentPicker(false);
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
