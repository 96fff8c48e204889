/*
 * Saves images into a folder as new, uniquely named files. writeImage rejects null or empty images
 * at once, then runs save on the shared worker pool and posts the outcome to the caller's main
 * queue. save writes the image's own source bytes when it has a source, and PNG-encodes it
 * otherwise. It passes the bytes to AtomicFile::createUnique under a timestamped stem. The
 * constructor clears stale partial files from the folder before any write.
 */
#include "platform/services/FolderPhotoAlbum.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/foundation/PartialFile.h"
#include "platform/graphics/PngCodec.h"
#include "platform/services/AtomicFile.h"

#include <cstdint>
#include <ctime>
#include <vector>

namespace services {

namespace {

std::string fileStem()
{
    // Local time to the second: two saves within the same second share a stem, and createUnique
    // numbers the later one.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[40];
    // The 40-byte buffer fits "Wallpaper-", 8 date digits, a dash and 6 time digits: 25 characters
    // plus the terminator.
    std::strftime(buffer, sizeof buffer, "Wallpaper-%Y%m%d-%H%M%S", &local);
    return buffer;
}

} // namespace

FolderPhotoAlbum::FolderPhotoAlbum(std::filesystem::path folder) : folder_(std::move(folder))
{
    foundation::PartialFile::removeStale(folder_);
}

foundation::Result<std::filesystem::path> FolderPhotoAlbum::save(const graphics::Image& image,
                                                                 const std::filesystem::path& folder)
{
    if (image.isEmpty()) {
        return foundation::Error{"cannot save an empty image to the photo album"};
    }
    const auto& source = image.source();
    // Format and bytes are chosen by the same test, so the extension matches the content written.
    const graphics::ImageFormat format = source ? source->format() : graphics::ImageFormat::png;
    auto bytes = source ? source->bytes() : graphics::encodePNG(image);
    if (!bytes) {
        return foundation::Error{
            std::string(source ? "cannot read the image's published file" : "cannot encode the image") +
            " for the photo album: " + bytes.error().message};
    }
    // A view over the byte buffer without copying; bytes stays alive until createUnique has
    // returned.
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto written = AtomicFile::createUnique(folder, fileStem(), graphics::fileExtension(format), content);
    if (!written) {
        // Adds context to the message but keeps the underlying error code.
        return foundation::Error{"cannot save the image to the photo album: " + written.error().message,
                                 written.error().code};
    }
    return written;
}

void FolderPhotoAlbum::writeImage(graphics::ImagePtr image, Completion completion)
{
    auto mainQueue = dispatch::MainQueue::currentShared();
    // The completion moves into the main-queue task: it holds the screen that saves, which must not be
    // let go of on the worker.
    auto finish = [mainQueue, completion = std::move(completion)](
                      graphics::ImagePtr written, std::optional<foundation::Error> error) mutable {
        if (completion) {
            mainQueue->async([completion = std::move(completion), written = std::move(written),
                              error = std::move(error)] { completion(written, error); });
        }
    };
    // A null image is rejected here too, on the caller's thread, and the error still arrives
    // through the main queue.
    if (!image || image->isEmpty()) {
        finish(image, foundation::Error{"cannot save an empty image to the photo album"});
        return;
    }
    dispatch::WorkerPool::shared().async(
        [image = std::move(image), folder = folder_, finish = std::move(finish)]() mutable {
            auto saved = save(*image, folder);
            // The image goes back to the completion whether or not the save succeeded; the error
            // is set only on failure.
            finish(image, saved ? std::nullopt : std::optional<foundation::Error>(saved.error()));
        });
}

} // namespace services
