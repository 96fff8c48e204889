/*
 * Tests a folder-backed photo album that saves images and lists what it holds, plus a recording
 * album used as a double. The write helper passes an image to writeImage, and its completion fills
 * a Saved. The wait helper runs the virtual main queue for up to 20 seconds until every Saved
 * given is done. The cases cover decoded published files kept byte for byte, lossless PNG encoding
 * of rendered images, distinct names for saves close together, file modes taken from the umask,
 * and errors that leave no file. They also cover cleanup of a killed save's temporary file and
 * listing order.
 */
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/FolderPhotoAlbum.h"
#include "platform/services/RecordingPhotoAlbum.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>
#include <sys/stat.h>

namespace {

using services::FolderPhotoAlbum;

// A 4 x 3 image at scale 2; with `transparent`, its left column is fully clear and the next half clear.
graphics::ImagePtr testImage(bool transparent)
{
    // Pixels are in row-major order, so pixel (x, y) is at y * 4 + x; for example, (0, 2) is at
    // index 8.
    std::vector<std::uint32_t> pixels(4 * 3, 0xff2060c0);
    if (transparent) {
        for (int y = 0; y < 3; ++y) {
            pixels[y * 4] = 0x00000000;
            pixels[y * 4 + 1] = 0x80400000; // premultiplied half-transparent red
        }
    }
    return *graphics::Image::create(4, 3, 2, pixels);
}

// Has no lock: the completion writes it and the wait predicate reads it, and both are expected to
// run on the main thread, which onMainThread records.
struct Saved {
    bool done = false;
    graphics::ImagePtr image;
    std::optional<foundation::Error> error;
    bool onMainThread = false;
};

class PhotoAlbumTest : public testing::Test {
protected:
    void write(services::PhotoAlbum& album, graphics::ImagePtr image, Saved& saved)
    {
        album.writeImage(std::move(image),
                         [&saved, this](const graphics::ImagePtr& written, const auto& error) {
                             saved.done = true;
                             saved.image = written;
                             saved.error = error;
                             saved.onMainThread = main.queue().isMainThread();
                         });
    }
    bool wait(const std::vector<Saved*>& all)
    {
        return main.queue().runUntil(
            [&] { return std::all_of(all.begin(), all.end(), [](Saved* s) { return s->done; }); }, 20.0);
    }

    testsupport::VirtualMainQueue main;
    testsupport::TemporaryDirectory dir;
};

// A decoded published file carries it: that file is what the album must write.
graphics::ImagePtr published(std::vector<std::uint8_t> file)
{
    // value() throws if the bytes cannot be decoded, which stops the test.
    return graphics::Image::decodeToFill(std::move(file), {2, 2}).value();
}

TEST_F(PhotoAlbumTest, WritesPublishedFilesAsTheyAreAndEncodesTheRestLosslessly)
{
    const auto picture = testsupport::boardPicture(40, 30);
    struct Case {
        std::string name;
        graphics::ImagePtr image;
        std::string extension;
        std::vector<std::uint8_t> exactBytes; // empty: encoded by the album
        // Byte 25 of a PNG is the colour type: an 8-byte signature, 4 length bytes, "IHDR", 4
        // width bytes, 4 height bytes and 1 bit-depth byte come before it. 2 means RGB and 6 means
        // RGB with alpha.
        int pngColourType = 0;
    };
    const auto jpeg = graphics::encodeJPEG(*picture, 0.8).value();
    const auto png = graphics::encodePNG(*testsupport::boardPicture(40, 30, 0.5)).value();
    const auto webp = testsupport::webpFile(*picture, testsupport::WebpKind::lossy);
    const std::vector<Case> cases{
        {"published JPEG", published(jpeg), ".jpg", jpeg},
        {"published PNG", published(png), ".png", png},
        {"published WebP", published(webp), ".webp", webp},
        {"rendered, opaque", testImage(false), ".png", {}, 2},
        {"rendered, with transparency", testImage(true), ".png", {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder named after it, so imageFiles must find exactly one file.
        FolderPhotoAlbum album(dir / c.name / "Wallpapers");
        Saved saved;
        write(album, c.image, saved);
        // Checked right after writeImage returns, before the queue has run, so a completion called
        // synchronously fails here.
        EXPECT_FALSE(saved.done) << "the completion must come later, on the main queue";
        ASSERT_TRUE(wait({&saved}));
        ASSERT_FALSE(saved.error) << saved.error->message;
        EXPECT_TRUE(saved.onMainThread);
        // The completion hands back the same image pointer that was written.
        EXPECT_EQ(saved.image, c.image);

        const auto files = album.imageFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].extension(), c.extension);
        const auto bytes = testsupport::fileBytes(files[0]);
        // Published cases stop after the byte comparison; only the album's own encoding goes on to
        // the header and pixel checks.
        if (!c.exactBytes.empty()) {
            EXPECT_TRUE(bytes == c.exactBytes) << "the published file, byte for byte";
            continue;
        }
        ASSERT_GT(bytes.size(), 25u);
        EXPECT_EQ(int(bytes[25]), c.pngColourType);
        auto loaded = graphics::Image::load(files[0]);
        ASSERT_TRUE(loaded) << loaded.error().message;
        // The image is 4 x 3 pixels at scale 2; the file must keep those 4 x 3 pixels.
        ASSERT_EQ((*loaded)->pixelWidth(), 4) << "saved at full resolution";
        ASSERT_EQ((*loaded)->pixelHeight(), 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ((*loaded)->pixel(x, y), c.image->pixel(x, y))
                    << "lossless at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(PhotoAlbumTest, TwoSavesInQuickSuccessionGiveTwoFiles)
{
    FolderPhotoAlbum album(dir / "Wallpapers");
    Saved first, second;
    write(album, testImage(false), first);
    // Both writes are issued before either completes, so two names must be chosen close together
    // without colliding.
    write(album, testImage(false), second);
    ASSERT_TRUE(wait({&first, &second}));
    EXPECT_FALSE(first.error);
    EXPECT_FALSE(second.error);

    const auto files = album.imageFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
    for (const auto& file : files) {
        EXPECT_TRUE(graphics::Image::load(file)) << file;
    }
    std::size_t everything = 0;
    // Counts every entry, hidden ones included, so a leftover temporary file would make it 3.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "Wallpapers")) {
        ++everything;
    }
    EXPECT_EQ(everything, 2u) << "no temporary file left behind";
}

TEST_F(PhotoAlbumTest, SavedPhotosTakeTheModeTheUmaskGives)
{
    // Expected modes are 0666 with the mask removed: 022 gives 0644, 027 gives 0640, and 077 gives
    // 0600.
    for (const mode_t mask : {022, 027, 077}) {
        const auto folder = dir / ("umask-" + std::to_string(mask));
        FolderPhotoAlbum album(folder);
        Saved saved;
        // The umask applies to the whole process, so it is restored before any ASSERT can return
        // early and leave it changed.
        const mode_t previous = ::umask(mask);
        write(album, testImage(false), saved);
        const bool finished = wait({&saved});
        ::umask(previous);
        ASSERT_TRUE(finished);
        ASSERT_FALSE(saved.error) << saved.error->message;
        const auto files = album.imageFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(std::filesystem::status(files[0]).permissions(), std::filesystem::perms(0666 & ~mask))
            << "umask 0" << std::oct << mask;
    }
}

TEST_F(PhotoAlbumTest, FailuresReachTheCompletionAndWriteNothing)
{
    // A regular file where a parent folder must go makes creating the album folder fail.
    std::ofstream(dir / "occupied") << "a file where the folder should be";
    struct Case {
        std::string name;
        std::filesystem::path folder;
        graphics::ImagePtr image;
    };
    const std::vector<Case> cases = {
        {"unwritable folder", dir / "occupied" / "Wallpapers", testImage(false)},
        {"empty image", dir / "Wallpapers", graphics::Image::empty()},
        {"no image", dir / "Wallpapers", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderPhotoAlbum album(c.folder);
        Saved saved;
        write(album, c.image, saved);
        ASSERT_TRUE(wait({&saved}));
        ASSERT_TRUE(saved.error);
        EXPECT_FALSE(saved.error->message.empty());
        EXPECT_TRUE(saved.onMainThread);
        EXPECT_TRUE(album.imageFiles().empty());
    }
}

// A save killed half way leaves its hidden temporary, named for its process; the next album made on
// the folder removes it and keeps the photos.
TEST_F(PhotoAlbumTest, AlbumRemovesWhatAKilledSaveLeft)
{
    const auto folder = dir / "Wallpapers";
    const auto kept = services::AtomicFile::createUnique(folder, "Wallpaper-earlier", "png", "photo");
    ASSERT_TRUE(kept);
    // Runs the save in a process that is killed once it writes past 4096 bytes; the 65536-byte
    // content goes past that. The result is that process's id.
    const int killed = testsupport::runKilledWhileWriting(
        [&] {
            (void)services::AtomicFile::createUnique(folder, "Wallpaper-later", "jpg",
                                                     std::string(65536, 'j'));
        },
        4096);
    ASSERT_GT(killed, 0) << "the save was not killed by the file-size limit";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path() != *kept) {
            left.push_back(entry.path().filename().string());
        }
    }
    ASSERT_EQ(left.size(), 1u);
    // rfind from position 0 tests whether the name starts with the prefix built from the killed
    // process's id.
    EXPECT_EQ(left[0].rfind(".wallpapers-partial-" + std::to_string(killed) + "-", 0), 0u) << left[0];

    FolderPhotoAlbum album(folder);
    // Constructing the album is enough to remove the leftover file.
    EXPECT_FALSE(std::filesystem::exists(folder / left[0]));
    EXPECT_EQ(album.imageFiles(), std::vector<std::filesystem::path>{*kept});
    EXPECT_EQ(testsupport::fileBytes(*kept), std::vector<std::uint8_t>({'p', 'h', 'o', 't', 'o'}));
}

TEST_F(PhotoAlbumTest, ListsOnlyImagesNewestFirst)
{
    std::filesystem::create_directories(dir / "album");
    // Sets each file's modification time that many seconds in the past, which decides the expected
    // newest-first order.
    const auto touch = [&](const std::string& name, int secondsAgo) {
        std::ofstream(dir / "album" / name) << "x";
        std::filesystem::last_write_time(dir / "album" / name, std::filesystem::file_time_type::clock::now() -
                                                                   std::chrono::seconds(secondsAgo));
    };
    touch("old.jpg", 30);
    touch("new.PNG", 10);
    touch("newer.webp", 5);
    touch("middle.jpeg", 20);
    touch("notes.txt", 0);
    // Named with this process's id; it must not be listed as a photo.
    touch(".wallpapers-partial-" + std::to_string(::getpid()) + "-new-abc123", 0); // a save under way
    FolderPhotoAlbum album(dir / "album");
    const auto files = album.imageFiles();
    std::vector<std::string> names;
    for (const auto& file : files) {
        names.push_back(file.filename().string());
    }
    // The order follows the modification times, the uppercase ".PNG" extension still counts, and
    // the text file is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"newer.webp", "new.PNG", "middle.jpeg", "old.jpg"}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(FolderPhotoAlbum(dir / "missing").imageFiles().empty());
}

TEST_F(PhotoAlbumTest, RecorderAnswersOnTheMainQueue)
{
    services::RecordingPhotoAlbum album;
    Saved ok, failed;
    write(album, testImage(false), ok);
    // Applies only to writes made after it, so the first write is recorded as a success and the
    // second fails.
    album.failWith(foundation::Error{"disk full"});
    write(album, testImage(false), failed);
    // Even the recording album holds its completions until the main queue runs.
    EXPECT_FALSE(ok.done);
    main.runUntilIdle();
    EXPECT_FALSE(ok.error);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->message, "disk full");
    EXPECT_EQ(album.writtenImages().size(), 1u);
    // Both calls are counted, but only the successful one is kept as a written image.
    EXPECT_EQ(album.writeCount(), 2);
}

} // namespace
