#include "gallery/WallpaperCollectionViewCell.h"

#include "core/LayoutHelpers.h"
#include "gallery/ImageRelease.h"
#include "gallery/MainViewController.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/MainScreen.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/CollectionView.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

WallpaperCollectionViewCell::WallpaperCollectionViewCell() : WallpaperCollectionViewCell(graphics::Rect{}) {}

WallpaperCollectionViewCell::WallpaperCollectionViewCell(graphics::Rect frame)
    : ui::CollectionViewCell(frame), wallpaper(std::make_shared<Wallpaper>(graphics::Image::empty()))
{
}

void WallpaperCollectionViewCell::registerClass(ui::ClassRegistry& registry)
{
    registry.addView<WallpaperCollectionViewCell>("WallpaperCollectionViewCell", "CollectionViewCell")
        .outlet("wallpaperImage", &WallpaperCollectionViewCell::wallpaperImage);
}

void WallpaperCollectionViewCell::awakeFromNib()
{
    ui::CollectionViewCell::awakeFromNib();
    // Pinned to the cell itself, so the image covers the whole page.
    anchor(*wallpaperImage,
           AnchorArguments{
               .top = topAnchor(), .left = leftAnchor(), .bottom = bottomAnchor(), .right = rightAnchor()});
}

void WallpaperCollectionViewCell::loadImage()
{
    if (auto gallery = link.lock()) {
        gallery->activityIndicator->startAnimating();
    }
    const auto file = wallpaper->imageData;
    if (!file) {
        return;
    }
    wallpaperImage->setAlpha(0);

    auto self = std::static_pointer_cast<WallpaperCollectionViewCell>(shared_from_this());
    auto entry = wallpaper;
    file->getDataInBackground(
        [self, entry](std::optional<std::vector<std::uint8_t>> data, std::optional<backend::Error> error) {
            if (error) {
                // Left as it was: the next display of the page tries again.
                return;
            }
            if (!data) {
                entry->loaded = true;
                return;
            }
            // Decoding a full-screen photo takes most of a frame, so it runs on a worker; the entry counts
            // as loaded once its image is in it.
            auto queue = dispatch::MainQueue::currentShared();
            // Decoded for the pixels the page covers on screen; the image keeps the downloaded file, so
            // that saving writes it as published.
            const double scale = graphics::mainScreenScale();
            const graphics::PixelSize view{int(std::lround(self->bounds().width() * scale)),
                                           int(std::lround(self->bounds().height() * scale))};
            // The worker hands everything it holds on to the main queue, so the cell is never let go of
            // off the main thread.
            auto decode = [self, entry, queue, view, bytes = std::move(*data)]() mutable {
                auto decoded = graphics::Image::decodeToFill(std::move(bytes), view);
                graphics::ImagePtr image = decoded ? *decoded : nullptr;
                queue->async([self = std::move(self), entry = std::move(entry), image = std::move(image)] {
                    entry->loaded = true;
                    entry->image = image;
                    dispatch::MainQueue::current().async([self, entry] { self->imageArrived(entry); });
                });
            };
            dispatch::WorkerPool::shared().async(std::move(decode));
        });
}

void WallpaperCollectionViewCell::imageArrived(const std::shared_ptr<Wallpaper>& entry)
{
    if (wallpaper != entry) {
        // The cell shows another page now. The image waits in its entry for that page's next display,
        // unless a page on screen shows the entry already, waiting for a download of its own.
        if (auto gallery = link.lock()) {
            gallery->activityIndicator->stopAnimating();
            for (const auto& cell : gallery->collectionView->visibleCells()) {
                auto page = std::dynamic_pointer_cast<WallpaperCollectionViewCell>(cell);
                if (page && page->wallpaper == entry) {
                    page->imageArrived(entry);
                }
            }
        }
        return;
    }
    auto self = std::static_pointer_cast<WallpaperCollectionViewCell>(shared_from_this());
    ui::View::animate(fadeInDuration, 0.0, fadeInOptions, [self] { self->showLoadedImage(); });
}

void WallpaperCollectionViewCell::showImage(graphics::ImagePtr image)
{
    auto previous = wallpaperImage->image();
    wallpaperImage->setImage(std::move(image));
    releaseOffMainThread(std::move(previous));
}

void WallpaperCollectionViewCell::showLoadedImage()
{
    showImage(wallpaper->image);
    wallpaperImage->setAlpha(1);
    if (auto gallery = link.lock()) {
        gallery->activityIndicator->stopAnimating();
    }
    layoutIfNeeded();
}
