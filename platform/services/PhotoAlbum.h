#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace services {

// The saved-photos album: a folder of image files. Screens write to the current album and get their
// completion on the main queue; the image picker lists the album's folder.
class PhotoAlbum {
public:
    // The image as handed in, and the error when it was not saved. Always on the main queue, never
    // before writeImage returns.
    using Completion =
        std::function<void(const graphics::ImagePtr& image, const std::optional<foundation::Error>& error)>;

    virtual ~PhotoAlbum() = default;

    virtual void writeImage(graphics::ImagePtr image, Completion completion) = 0;
    virtual std::filesystem::path folder() const = 0;

    // The image files of the folder (PNG, JPEG and WebP by extension), newest first. Hidden files, such as
    // writes in progress, are left out. An unreadable or missing folder lists nothing.
    std::vector<std::filesystem::path> imageFiles() const;

    // The process-wide album; the first use makes a FolderPhotoAlbum on ServiceFolders::photos().
    static std::shared_ptr<PhotoAlbum> current();
    static std::shared_ptr<PhotoAlbum> setCurrent(std::shared_ptr<PhotoAlbum> album);
};

// Writes `image` to the current album: the platform's "write to saved photos" call.
void writeImageToSavedPhotosAlbum(graphics::ImagePtr image, PhotoAlbum::Completion completion);

} // namespace services
