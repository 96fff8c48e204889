#pragma once

#include "platform/services/PhotoAlbum.h"

#include <mutex>
#include <optional>
#include <vector>

namespace services {

// An album for screen tests: keeps the images it is given in memory and answers on the main queue,
// with success or the error a test asks for. Nothing touches the disk.
class RecordingPhotoAlbum : public PhotoAlbum {
public:
    explicit RecordingPhotoAlbum(std::filesystem::path folder = {});

    void writeImage(graphics::ImagePtr image, Completion completion) override;
    std::filesystem::path folder() const override { return folder_; }

    // Every later write fails with this error (none: succeeds). An empty image always fails.
    void failWith(std::optional<foundation::Error> error);
    std::vector<graphics::ImagePtr> writtenImages() const;
    int writeCount() const;

private:
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::optional<foundation::Error> failure_;
    std::vector<graphics::ImagePtr> written_;
    int writes_ = 0;
};

} // namespace services
