#pragma once

#include "platform/services/PhotoAlbum.h"

#include <string>

namespace services {

/*
 * The photo album as a folder on disk.
 *
 * 1. writeImage checks the image on the caller's thread and hands it to a background thread.
 * 2. There an image decoded from a published file (it carries its source) is written as that file,
 *    byte for byte, with the extension of its content; any other image, such as a rendered canvas, is
 *    encoded losslessly as PNG (RGB when every pixel is opaque), so nothing saved loses detail.
 * 3. The bytes become a new file "Wallpaper-<date>-<time>.<ext>" (numbered when that name is taken)
 *    through AtomicFile::createUnique: flushed before it is named, never over an earlier file.
 * 4. The completion goes to the main queue of the caller, with the error when any step failed.
 * 5. Making the album removes the temporaries that killed writers left in its folder
 *    (foundation::PartialFile::removeStale).
 */
class FolderPhotoAlbum : public PhotoAlbum {
public:
    explicit FolderPhotoAlbum(std::filesystem::path folder);

    void writeImage(graphics::ImagePtr image, Completion completion) override;
    std::filesystem::path folder() const override { return folder_; }

    // What a write does on its background thread; returns the file written.
    static foundation::Result<std::filesystem::path> save(const graphics::Image& image,
                                                          const std::filesystem::path& folder);

private:
    std::filesystem::path folder_;
};

} // namespace services
