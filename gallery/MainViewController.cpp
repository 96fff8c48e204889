/*
 * Runs the gallery screen: it styles the navigation bar, lays out the button row, loads the
 * backend entries and serves them as full-screen pages of a collection view. A background query
 * fills `wallpapers`, and a main-queue step then copies, sorts and reloads them. As pages come and
 * go, `willDisplay` and `didEndDisplaying` share the `wallpapersPassed` counter, which decides
 * when windows of images are freed. `scrollViewDidEndDecelerating` records the resting page in
 * `selectedImage`, which saving and ad links read. Callbacks hold a strong `self()`, except the
 * no-internet alert, which holds a weak one.
 */
#include "gallery/MainViewController.h"

#include "core/AlertHelper.h"
#include "core/FeedbackHelper.h"
#include "core/LayoutHelpers.h"
#include "core/Reachability.h"
#include "gallery/ImageRelease.h"
#include "gallery/WallpaperCollectionViewCell.h"
#include "gallery/WallpaperOrder.h"
#include "platform/backend/Query.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/URL.h"
#include "platform/kits/AnimatableButton.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"
#include "settings/SettingsViewController.h"

#include <algorithm>

namespace {

// Looks the name up through the current interface loader. A failure is logged with its error
// message and yields null, so callers set a null image instead of stopping.
graphics::ImagePtr namedImage(const std::string& name)
{
    auto image = ui::InterfaceLoader::current()->imageNamed(name);
    if (!image) {
        foundation::Console::print("missing image " + name + ": " + image.error().message);
        return nullptr;
    }
    return *image;
}

} // namespace

// Each helper gets its own NotificationHelper value next to the member one. The class holds no
// data, so any of them queues banners the same way.
MainViewController::MainViewController()
    : defaults(foundation::UserDefaults::standardShared()),
      alertHelper(std::make_shared<AlertHelper>(foundation::UserDefaults::standardShared(),
                                                std::make_shared<FeedbackHelper>(NotificationHelper()),
                                                NotificationHelper()))
{
}

MainViewController::~MainViewController() = default;

// Ties each name string used by the interface description to a member pointer: six outlets and two
// actions, with the action names keeping their trailing colon.
void MainViewController::registerClass(ui::ClassRegistry& registry)
{
    registry.addController<MainViewController>("MainViewController")
        .outlet("collectionView", &MainViewController::collectionView)
        .outlet("saveButton", &MainViewController::saveButton)
        .outlet("settingsButton", &MainViewController::settingsButton)
        .outlet("generatorButton", &MainViewController::generatorButton)
        .outlet("sortingButton", &MainViewController::sortingButton)
        .outlet("activityIndicator", &MainViewController::activityIndicator)
        .action("changeSortingTapped:", &MainViewController::changeSortingTapped)
        .action("saveButtonTapped:", &MainViewController::saveButtonTapped);
}

// Requires that a shared_ptr already owns the controller; the queued callbacks below use it to
// keep the controller alive until they run.
std::shared_ptr<MainViewController> MainViewController::self()
{
    return std::static_pointer_cast<MainViewController>(shared_from_this());
}

// ---- set-up

void MainViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();

    // The bar belongs to the container, so this look holds for every screen of the stack.
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(graphics::Image::empty(),
                                                        ui::BarMetrics::defaultMetrics);
    }
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setShadowImage(graphics::Image::empty());
    }
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setTranslucent(true);
    }
    if (auto navigation = navigationController()) {
        navigation->view()->setBackgroundColor(graphics::Color::clearColor());
    }
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(graphics::Color::whiteColor());
    }

    // The constraints need the outlets, which are connected by the time viewDidLoad runs.
    setupLayout();

    // When offline at launch, nothing loads until the alert's OK finds the device online. If it is
    // still offline then, the gallery stays empty and no second alert appears.
    if (isConnectedToNetwork()) {
        loadWallpapers();
    } else {
        showNoInternetAlert();
    }

    // The information banner (style 1) shows only on exactly the second open. This controller
    // reads "appOpens" but never writes it.
    if (defaults->integerForKey("appOpens") == 2) {
        notificationHelper.showBanner(
            "New Wallpapers",
            "Wallpapers are added often,make sure to check back in and enable push notifications.", 1);
    }
}

// Pins the collection view to all four edges of the root view. It then builds the button row
// outward from the save button: the generator to its left, sorting left of that, settings to its
// right, each 20 above the bottom.
void MainViewController::setupLayout()
{
    auto& root = *view();
    anchor(*collectionView, AnchorArguments{.top = root.topAnchor(),
                                            .left = root.leftAnchor(),
                                            .bottom = root.bottomAnchor(),
                                            .right = root.rightAnchor()});

    // The 80×80 save button is the centre of the row. The 50×50 buttons hang off its anchors, so
    // moving it moves the whole row.
    centerXInSuperview(*saveButton, 0);
    anchor(*saveButton,
           AnchorArguments{.bottom = root.bottomAnchor(), .paddingBottom = 20, .width = 80, .height = 80});

    anchor(*generatorButton, AnchorArguments{.bottom = root.bottomAnchor(),
                                             .right = saveButton->leftAnchor(),
                                             .paddingBottom = 20,
                                             .paddingRight = 10,
                                             .width = 50,
                                             .height = 50});
    anchor(*settingsButton, AnchorArguments{.left = saveButton->rightAnchor(),
                                            .bottom = root.bottomAnchor(),
                                            .paddingLeft = 10,
                                            .paddingBottom = 20,
                                            .width = 50,
                                            .height = 50});
    // Sorting sits 5 from the generator, closer than the 10 used on each side of the save button.
    anchor(*sortingButton, AnchorArguments{.bottom = root.bottomAnchor(),
                                           .right = generatorButton->leftAnchor(),
                                           .paddingBottom = 20,
                                           .paddingRight = 5,
                                           .width = 50,
                                           .height = 50});

    // The spinner is centred on both axes, over whichever page is showing.
    centerXInSuperview(*activityIndicator, 0);
    centerYInSuperview(*activityIndicator, 0);
}

void MainViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The bar is hidden while the gallery shows and put back when it leaves, so a pushed screen
    // gets a bar. Neither change is animated.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

void MainViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void MainViewController::didReceiveMemoryWarning()
{
    // The release windows already bound the images kept.
    ui::ViewController::didReceiveMemoryWarning();
}

void MainViewController::prepare(ui::StoryboardSegue& segue, const std::shared_ptr<ui::Responder>& sender)
{
    // "toGenerator" and transitions without identifier hand nothing over.
    (void)sender;
    SettingsViewController::handOff(segue);
}

// ---- loading

void MainViewController::showNoInternetAlert()
{
    auto alert = ui::AlertController::create("No Internet Connection",
                                             "A working internet connection is required to use the app",
                                             ui::AlertControllerStyle::alert);
    // A weak capture, so an alert that outlives the gallery does not keep it alive. If the
    // controller is gone, OK does nothing.
    std::weak_ptr<MainViewController> weakSelf = self();
    alert->addAction(
        ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle, [weakSelf](ui::AlertAction&) {
            // Back online by now: the entries load after all.
            auto gallery = weakSelf.lock();
            if (gallery && isConnectedToNetwork()) {
                gallery->loadWallpapers();
            }
        }));
    present(alert, true);
}

void MainViewController::loadWallpapers()
{
    // Asks for up to queryLimit (2000) "Data" entries, highest "order" first. The completion holds
    // a strong reference, so the controller lives until the answer arrives.
    backend::Query query("Data");
    query.addDescendingOrder("order");
    query.limit(queryLimit);
    query.findObjectsInBackground([gallery = self()](std::optional<std::vector<backend::Object>> objects,
                                                     std::optional<backend::Error> error) {
        gallery->wallpapersLoaded(std::move(objects), std::move(error));
    });
}

void MainViewController::wallpapersLoaded(std::optional<std::vector<backend::Object>> objects,
                                          std::optional<backend::Error> error)
{
    // A failed query is only logged. Nothing retries, and the gallery keeps whatever it had.
    if (error) {
        foundation::Console::print("error querying for wallpapers");
        return;
    }
    if (!objects) {
        return;
    }
    // Each entry goes in front of the ones before it: the list ends up in the reverse of the order
    // received. Appending from the last object gives the same list without shifting it every time.
    wallpapers.reserve(wallpapers.size() + objects->size());
    std::vector<std::shared_ptr<Wallpaper>> received;
    received.reserve(objects->size());
    for (auto object = objects->rbegin(); object != objects->rend(); ++object) {
        auto entry = std::make_shared<Wallpaper>(graphics::Image::empty());
        entry->update(*object);
        received.push_back(std::move(entry));
    }
    // Inserting at the front puts the new entries before those of earlier loads. For example,
    // objects [a, b, c] arriving while [x] is held give [c, b, a, x].
    wallpapers.insert(wallpapers.begin(), received.begin(), received.end());
    // Queued rather than called directly, so the copy, sort and reload happen on the main queue
    // whichever thread ran the completion.
    dispatch::MainQueue::current().async([gallery = self()] { gallery->refreshGallery(); });
}

void MainViewController::refreshGallery()
{
    // Rebuilt from every entry, which drops any order the sort button set. showOldest is left as
    // it was.
    filteredWallpapers = wallpapers;
    sortWallpapers(filteredWallpapers, SortDirection::ascending);
    collectionView->reloadData();
}

void MainViewController::changeSortingTapped(const std::shared_ptr<ui::Responder>&)
{
    // Alternates. With showOldest true the list goes descending and the button shows the
    // oldest-to-newest icon; the next tap sorts ascending again and shows the newest-to-oldest
    // icon.
    if (showOldest) {
        sortWallpapers(filteredWallpapers, SortDirection::descending);
        showOldest = false;
        sortingButton->setImage(namedImage("sortIconoldestToNewest.png"), ui::ControlState::normal);
    } else {
        sortWallpapers(filteredWallpapers, SortDirection::ascending);
        sortingButton->setImage(namedImage("sortIconNewestToOldest.png"), ui::ControlState::normal);
        showOldest = true;
    }
    // The reload waits sortReloadDelay (0.5 s). Pages displayed before then already read the
    // re-sorted list, because willDisplay indexes filteredWallpapers directly.
    dispatch::MainQueue::current().asyncAfter(sortReloadDelay,
                                              [gallery = self()] { gallery->collectionView->reloadData(); });
}

// ---- paging

std::int64_t MainViewController::numberOfItemsInSection(ui::CollectionView&, std::int64_t)
{
    // The section index is ignored: every section reports the whole filtered list.
    return static_cast<std::int64_t>(filteredWallpapers.size());
}

std::shared_ptr<ui::CollectionViewCell> MainViewController::cellForItemAt(ui::CollectionView& view,
                                                                          const ui::IndexPath& indexPath)
{
    // The cell is only dequeued here; binding it to its entry is left to willDisplay.
    return view.dequeueReusableCell(cellIdentifier, indexPath);
}

graphics::Size MainViewController::sizeForItemAt(ui::CollectionView& view, ui::CollectionViewFlowLayout&,
                                                 const ui::IndexPath&)
{
    // Each page is the size of the collection view's frame, with no line spacing, so pages sit
    // edge to edge, one view-size apart.
    return view.frame().size;
}

double MainViewController::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                          std::int64_t)
{
    return 0;
}

void MainViewController::willDisplay(ui::CollectionView&, const std::shared_ptr<ui::CollectionViewCell>& cell,
                                     const ui::IndexPath& indexPath)
{
    const std::int64_t row = indexPath.row();
    // The counter is tested for equality before this page is bound, and reset at either threshold.
    // At -7 the nine rows row through row+8 are freed; at +8 every row from 0 through row is
    // freed. Because the release is queued, it runs after this display has bound its page, and a
    // page on screen keeps the image its view already holds.
    if (wallpapersPassed == -7) {
        dispatch::MainQueue::current().async([gallery = self(), row] { gallery->releaseImagesAhead(row); });
        wallpapersPassed = 0;
    } else if (wallpapersPassed == 8) {
        dispatch::MainQueue::current().async([gallery = self(), row] { gallery->releaseImagesBehind(row); });
        wallpapersPassed = 0;
    }

    auto page = std::dynamic_pointer_cast<WallpaperCollectionViewCell>(cell);
    // A cell of another class, or a row outside the filtered list, is left untouched.
    if (!page || row < 0 || row >= static_cast<std::int64_t>(filteredWallpapers.size())) {
        return;
    }
    page->setAlpha(0);
    // Every display fades the page in from transparent over pageFadeInDuration (2 s), whether or
    // not it is loaded.
    ui::View::animate(pageFadeInDuration, 0.0, pageFadeInOptions, [page] { page->setAlpha(1); });
    // The cell locks this link before use, so it does not keep the gallery alive. The entry is the
    // same shared object the lists hold, so a download writes straight into it.
    page->link = self();
    page->wallpaper = filteredWallpapers[static_cast<std::size_t>(row)];
    // An unloaded entry starts its download. showImage below then shows whatever the entry holds
    // now, possibly null, and the downloaded image replaces it when it arrives.
    if (!page->wallpaper->loaded) {
        page->loadImage();
    }
    // Called with true on every display, so the save icon is set again whenever a page appears.
    updateSaveButtonIcon(true);
    page->showImage(page->wallpaper->image);
    if (page->wallpaper->loaded) {
        // A reused cell may still be transparent from a download it started for another page.
        page->wallpaperImage->setAlpha(1);
    }
    page->setBackgroundColor(graphics::Color::blackColor());
}

void MainViewController::didEndDisplaying(ui::CollectionView&, const std::shared_ptr<ui::CollectionViewCell>&,
                                          const ui::IndexPath&)
{
    // Which way the user went is read from the last drag, also when a reload ended the display.
    const auto translation =
        collectionView->panGestureRecognizer()->translationInView(collectionView->superview().get());
    // A positive x (dragged right) counts as going back. Anything else, zero included, counts as
    // forward.
    if (translation.x > 0) {
        --wallpapersPassed;
    } else {
        ++wallpapersPassed;
    }
}

// Tests the centre of the visible area. For example, with 375-wide pages at offset x 750, the
// point x 937.5 falls in row 2.
void MainViewController::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    const auto offset = collectionView->contentOffset();
    const auto size = collectionView->bounds().size;
    // Where no page lies (an empty gallery bounced back), the page at rest stays what it was.
    if (auto indexPath =
            collectionView->indexPathForItem({offset.x + size.width / 2, offset.y + size.height / 2})) {
        selectedImage = indexPath->row();
    }
}

void MainViewController::updateSaveButtonIcon(bool isSave)
{
    // false does nothing. true sets the save icon inside a view transition of
    // saveIconTransitionDuration (1.4 s); a missing icon sets a null image.
    if (!isSave) {
        return;
    }
    auto image = namedImage("saveIcon.png");
    std::shared_ptr<kits::AnimatableButton> button = saveButton.get();
    ui::View::transition(button, saveIconTransitionDuration, saveIconTransitionOptions,
                         [button, image] { button->setImage(image, ui::ControlState::normal); });
}

// Frees every row from 0 through row, clamped to the last index. For example, row 20 in a 15-entry
// list frees rows 0–14; an empty list gives last = -1 and frees nothing.
void MainViewController::releaseImagesBehind(std::int64_t row)
{
    const auto last = std::min<std::int64_t>(row, static_cast<std::int64_t>(filteredWallpapers.size()) - 1);
    std::vector<graphics::ImagePtr> released;
    for (std::int64_t i = 0; i <= last; ++i) {
        auto& entry = *filteredWallpapers[static_cast<std::size_t>(i)];
        // Marking the entry unloaded makes its next display download it again. The image is moved
        // into the batch, so the entry's reference ends up on the worker.
        entry.loaded = false;
        released.push_back(std::move(entry.image));
        entry.image.reset();
    }
    releaseOffMainThread(std::move(released));
}

// Frees the nine rows row through row+8, clamped to the list. For example, row 10 in a 15-entry
// list frees rows 10–14.
void MainViewController::releaseImagesAhead(std::int64_t row)
{
    const auto last =
        std::min<std::int64_t>(row + 8, static_cast<std::int64_t>(filteredWallpapers.size()) - 1);
    std::vector<graphics::ImagePtr> released;
    for (std::int64_t i = std::max<std::int64_t>(row, 0); i <= last; ++i) {
        auto& entry = *filteredWallpapers[static_cast<std::size_t>(i)];
        entry.loaded = false;
        released.push_back(std::move(entry.image));
        entry.image.reset();
    }
    releaseOffMainThread(std::move(released));
}

// ---- saving

void MainViewController::saveButtonTapped(const std::shared_ptr<ui::Responder>&)
{
    // With nothing loaded (or an empty result) no page is at rest, and there is nothing to save.
    if (selectedImage < 0 || selectedImage >= static_cast<std::int64_t>(filteredWallpapers.size())) {
        return;
    }
    const auto entry = filteredWallpapers[static_cast<std::size_t>(selectedImage)];
    // On an ad page, the save button opens its link instead; openAdLink checks the index again
    // itself.
    if (entry->isAd) {
        openAdLink();
        return;
    }
    // An entry not yet downloaded, or freed by a release window, has a null image and is not
    // saved.
    if (!entry->image) {
        foundation::Console::print("image couldn't be saved, image is nil ");
        return;
    }
    // The album answers through savedImage; the capture keeps the controller alive until then.
    services::writeImageToSavedPhotosAlbum(
        entry->image,
        [gallery = self()](const graphics::ImagePtr& image, const std::optional<foundation::Error>& error) {
            gallery->savedImage(image, error);
        });
}

void MainViewController::openAdLink()
{
    if (selectedImage < 0 || selectedImage >= static_cast<std::int64_t>(filteredWallpapers.size())) {
        return;
    }
    const auto& link = filteredWallpapers[static_cast<std::size_t>(selectedImage)]->adLink;
    if (!link) {
        return;
    }
    auto url = foundation::URL::create(*link);
    // The link comes from the backend: only web pages open from it.
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        return;
    }
    ui::Application::shared().openURL(*url, {}, nullptr);
}

void MainViewController::savedImage(const graphics::ImagePtr&, const std::optional<foundation::Error>& error)
{
    if (error) {
        // A failure shows a warning banner (style 4) and is not counted.
        notificationHelper.showBanner("Error", "The Wallpaper couldn't be saved", 4);
        return;
    }
    // The returned count drives the prompts: 2, 6, 14 and 25 ask for notifications, 3 asks for a
    // rating, and any other count asks for neither.
    const std::int64_t saved = defaults->incrementInteger("totalWallpapersSaved");
    if (saved == 2 || saved == 6 || saved == 14 || saved == 25) {
        alertHelper->showNotificationPrompt(true, self());
    } else if (saved == 3) {
        alertHelper->showRatingPrompt(self());
    }
    // The style-3 success banner shows whether or not a prompt was asked for.
    notificationHelper.showBanner("Saved", "Wallpaper saved to your photos library. Open? ", 3);
}
