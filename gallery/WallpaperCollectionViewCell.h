#pragma once

#include "gallery/Wallpaper.h"
#include "platform/ui/Animator.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Outlet.h"

#include <memory>
#include <string>

class MainViewController;

namespace ui {
class ClassRegistry;
}

/*
 * One page of the gallery: an image view filling the cell, showing the image of one entry.
 *
 * The gallery hands the cell its entry and itself before every display. When the entry has not been
 * loaded, `loadImage` fetches the entry's file, and the decoded image goes into the entry (not the
 * cell), so any page showing that entry later has it at once. The one spinner of the gallery turns
 * from the start of a load until some downloaded image is faded in.
 *
 * A reused cell may be handed another entry while the download it started is still on its way; the
 * data then goes to the entry that asked for it, and is faded in only by a page on screen that shows
 * that entry, so no page shows (or saves) another page's image, and a page whose entry is loaded
 * shows it at full opacity.
 */
class WallpaperCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr double fadeInDuration = 2.0;
    // Allow user interaction with a curl-up transition bit that plain animations ignore.
    static constexpr ui::AnimationOptions fadeInOptions = 0x300002;

    WallpaperCollectionViewCell();
    explicit WallpaperCollectionViewCell(graphics::Rect frame);
    std::string className() const override { return "WallpaperCollectionViewCell"; }

    static void registerClass(ui::ClassRegistry& registry);

    ui::Outlet<ui::ImageView> wallpaperImage;
    // Never null: a placeholder entry of its own until the gallery hands one over.
    std::shared_ptr<Wallpaper> wallpaper;
    // The gallery is held weakly: it owns this cell through its views, so a strong hold would keep
    // both alive for ever.
    std::weak_ptr<MainViewController> link;

    void awakeFromNib() override;
    virtual void loadImage();
    // Puts `image` in the image view; the image it showed before, possibly a released page's last
    // reference, is let go of off the main thread.
    void showImage(graphics::ImagePtr image);

private:
    void imageArrived(const std::shared_ptr<Wallpaper>& entry);
    void showLoadedImage();
};
