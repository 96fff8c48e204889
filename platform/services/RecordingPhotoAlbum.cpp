/*
 * Test album that counts every write, keeps accepted images in memory and reports each outcome by
 * posting the completion to the main queue.
 */
#include "platform/services/RecordingPhotoAlbum.h"

#include "platform/dispatch/MainQueue.h"

namespace services {

RecordingPhotoAlbum::RecordingPhotoAlbum(std::filesystem::path folder) : folder_(std::move(folder)) {}

void RecordingPhotoAlbum::writeImage(graphics::ImagePtr image, Completion completion)
{
    std::optional<foundation::Error> error;
    {
        std::lock_guard lock(mutex_);
        ++writes_;
        // The empty-image check wins over a scripted failure, and writes_ counts rejected writes
        // too.
        if (!image || image->isEmpty()) {
            error = foundation::Error{"cannot save an empty image to the photo album"};
        } else if (failure_) {
            error = failure_;
        } else {
            written_.push_back(image);
        }
    }
    // The completion is posted, never run inside writeImage, and receives the image it was given
    // even when the write failed.
    if (completion) {
        dispatch::MainQueue::current().async([completion = std::move(completion), image = std::move(image),
                                              error = std::move(error)] { completion(image, error); });
    }
}

void RecordingPhotoAlbum::failWith(std::optional<foundation::Error> error)
{
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

std::vector<graphics::ImagePtr> RecordingPhotoAlbum::writtenImages() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

int RecordingPhotoAlbum::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

} // namespace services
