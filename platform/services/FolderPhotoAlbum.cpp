#include "platform/services/FolderPhotoAlbum.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/services/AtomicFile.h"

#include <ctime>

namespace services {

namespace {

std::string fileStem()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "Wallpaper-%Y%m%d-%H%M%S", &local);
    return buffer;
}

} // namespace

FolderPhotoAlbum::FolderPhotoAlbum(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool FolderPhotoAlbum::hasTransparency(const graphics::Image& image)
{
    const auto& bitmap = image.bitmap();
    if (!bitmap || image.isOpaque()) {
        return false;
    }
    for (int y = 0; y < bitmap->height(); ++y) {
        const std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < bitmap->width(); ++x) {
            if ((row[x] >> 24) != 0xff) {
                return true;
            }
        }
    }
    return false;
}

foundation::Result<std::filesystem::path> FolderPhotoAlbum::save(const graphics::Image& image,
                                                                 const std::filesystem::path& folder)
{
    if (image.isEmpty()) {
        return foundation::Error{"cannot save an empty image to the photo album"};
    }
    const bool png = hasTransparency(image);
    auto encoded = png ? graphics::encodePNG(image) : graphics::encodeJPEG(image, jpegQuality);
    if (!encoded) {
        return foundation::Error{"cannot encode the image for the photo album: " + encoded.error().message};
    }
    const std::string_view bytes(reinterpret_cast<const char*>(encoded->data()), encoded->size());
    auto written = AtomicFile::createUnique(folder, fileStem(), png ? "png" : "jpg", bytes);
    if (!written) {
        return foundation::Error{"cannot save the image to the photo album: " + written.error().message,
                                 written.error().code};
    }
    return written;
}

void FolderPhotoAlbum::writeImage(graphics::ImagePtr image, Completion completion)
{
    auto mainQueue = dispatch::MainQueue::currentShared();
    const auto finish = [mainQueue, completion](graphics::ImagePtr written,
                                                std::optional<foundation::Error> error) {
        if (completion) {
            mainQueue->async([completion, written = std::move(written), error = std::move(error)] {
                completion(written, error);
            });
        }
    };
    if (!image || image->isEmpty()) {
        finish(image, foundation::Error{"cannot save an empty image to the photo album"});
        return;
    }
    dispatch::WorkerPool::shared().async([image = std::move(image), folder = folder_, finish] {
        auto saved = save(*image, folder);
        finish(image, saved ? std::nullopt : std::optional<foundation::Error>(saved.error()));
    });
}

} // namespace services
