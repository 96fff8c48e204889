#pragma once

#include "core/NotificationHelper.h"
#include "gallery/Wallpaper.h"
#include "platform/backend/Error.h"
#include "platform/backend/Object.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AlertHelper;

namespace kits {
class AnimatableButton;
}
namespace ui {
class ActivityIndicator;
class ClassRegistry;
} // namespace ui

/*
 * The gallery: the backend's "Data" entries as full-screen pages of a paging collection view, with
 * the sort, generator, save and settings buttons along the bottom and a spinner in the middle.
 *
 * 1. Loading: once the view has loaded and the device is online, one query brings up to 2000 entries
 *    into `wallpapers` (in the reverse of the backend's descending order); on the main queue they are
 *    copied into `filteredWallpapers`, sorted ascending by number, and the pages reloaded.
 * 2. Sorting: the sort button switches `filteredWallpapers` between descending and ascending order
 *    (stable; entries without a number last either way) and reloads the pages half a second later.
 * 3. Paging: every page about to show gets its entry, starts its download when the entry is not
 *    loaded, and fades in. Pages leaving the screen are counted (+1 going forward, -1 going back, by
 *    the direction of the last drag); at 8 net pages forward the images of every page up to the one
 *    coming in are dropped, at 7 back those of the nine pages from it on, which bounds the decoded
 *    images kept in memory. A drag coming to rest sets `selectedImage`.
 * 4. Saving: the page at rest is written to the photo album (an ad page opens its link instead); a
 *    successful save counts in "totalWallpapersSaved", asks for the prompts at fixed counts and shows
 *    the "Saved" banner.
 */
class MainViewController : public ui::ViewController,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* cellIdentifier = "Cell";
    static constexpr double sortReloadDelay = 0.5;
    static constexpr double pageFadeInDuration = 2.0;
    static constexpr ui::AnimationOptions pageFadeInOptions = 0x300002;
    static constexpr double saveIconTransitionDuration = 1.4;
    static constexpr ui::AnimationOptions saveIconTransitionOptions = 0x500000;
    static constexpr int queryLimit = 2000;

    MainViewController();
    ~MainViewController() override;

    static void registerClass(ui::ClassRegistry& registry);

    // Outlets, connected by the interface description.
    ui::Outlet<ui::CollectionView> collectionView;
    ui::Outlet<kits::AnimatableButton> saveButton;
    ui::Outlet<kits::AnimatableButton> settingsButton;
    ui::Outlet<kits::AnimatableButton> generatorButton;
    ui::Outlet<kits::AnimatableButton> sortingButton;
    ui::Outlet<ui::ActivityIndicator> activityIndicator;

    std::shared_ptr<foundation::UserDefaults> defaults;
    // Index in `filteredWallpapers` of the page at rest.
    std::int64_t selectedImage = 0;
    NotificationHelper notificationHelper;
    std::vector<std::shared_ptr<Wallpaper>> wallpapers;
    std::vector<std::shared_ptr<Wallpaper>> filteredWallpapers;
    std::shared_ptr<AlertHelper> alertHelper;
    // True: the next tap of the sort button sorts descending.
    bool showOldest = true;
    // Net pages left since the last image-release window.
    std::int64_t wallpapersPassed = 0;

    virtual void setupLayout();
    virtual void loadWallpapers();
    virtual void openAdLink();
    virtual void updateSaveButtonIcon(bool isSave);
    virtual void showNoInternetAlert();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void prepare(ui::StoryboardSegue& segue, const std::shared_ptr<ui::Responder>& sender) override;

    void changeSortingTapped(const std::shared_ptr<ui::Responder>& sender);
    void saveButtonTapped(const std::shared_ptr<ui::Responder>& sender);
    // The photo album's answer to a save.
    void savedImage(const graphics::ImagePtr& image, const std::optional<foundation::Error>& error);

    // The query's completion, and the main-queue step it queues.
    void wallpapersLoaded(std::optional<std::vector<backend::Object>> objects,
                          std::optional<backend::Error> error);
    void refreshGallery();

    // Data source and delegate of the collection view.
    std::int64_t numberOfItemsInSection(ui::CollectionView& collectionView, std::int64_t section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          const ui::IndexPath& indexPath) override;
    void willDisplay(ui::CollectionView& collectionView, const std::shared_ptr<ui::CollectionViewCell>& cell,
                     const ui::IndexPath& indexPath) override;
    void didEndDisplaying(ui::CollectionView& collectionView,
                          const std::shared_ptr<ui::CollectionViewCell>& cell,
                          const ui::IndexPath& indexPath) override;
    graphics::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                 const ui::IndexPath& indexPath) override;
    double minimumLineSpacingForSectionAt(ui::CollectionView& collectionView,
                                          ui::CollectionViewFlowLayout& layout,
                                          std::int64_t section) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<MainViewController> self();
    void releaseImagesBehind(std::int64_t row);
    void releaseImagesAhead(std::int64_t row);
};
