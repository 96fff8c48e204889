/*
 * Moves the last references to images onto a shared worker, so that freeing them happens there.
 */
#include "gallery/ImageRelease.h"

#include "platform/dispatch/WorkerPool.h"

void releaseOffMainThread(std::vector<graphics::ImagePtr> images)
{
    if (!images.empty()) {
        dispatch::WorkerPool::shared().async([images = std::move(images)]() mutable { images.clear(); });
    }
}

void releaseOffMainThread(graphics::ImagePtr image)
{
    // Null and empty images skip the worker and are dropped on the calling thread.
    if (image && !image->isEmpty()) {
        dispatch::WorkerPool::shared().async([image = std::move(image)]() mutable { image.reset(); });
    }
}
