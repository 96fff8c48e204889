/*
 * Tests how the gallery loads and orders its entries: the notice banner shown from the stored open
 * count, the single query and its ascending display, and the offline alert and its retry. It also
 * covers the sort button's exact reversal and delayed reload, unnumbered entries, query outcomes
 * with nothing to show, and the layout and navigation bar styling of the first screen.
 */
#include "platform/kits/AnimatableButton.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationBar.h"
#include "tests/gallery/GalleryFixture.h"

using namespace gallerytest;
using Strings = std::vector<std::string>;

namespace {

const char* noticeTitle = "New Wallpapers";
const char* noticeSubtitle =
    "Wallpapers are added often,make sure to check back in and enable push notifications.";

// Looks up a bundled image through the loader, giving null when it is missing, so a test can
// compare a button's image with it.
graphics::ImagePtr resourceImage(const std::shared_ptr<ui::InterfaceLoader>& loader, const std::string& name)
{
    auto image = loader->imageNamed(name);
    return image ? *image : nullptr;
}

} // namespace

TEST_F(GalleryTest, TheNoticeShowsWhenTheAppHasOpenedExactlyTwice)
{
    const struct {
        std::optional<int> appOpens;
        bool online;
        bool notice;
    } cases[] = {
        {std::nullopt, true, false},
        {0, true, false},
        {1, true, false},
        {2, true, true},
        {3, true, false},
        {2, false, true},
    };
    // All rows share one fixture, so the banner queue, its history, the stored count and the
    // network state are reset before each fresh openGallery.
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message()
                     << "appOpens " << row.appOpens.value_or(-1) << (row.online ? "" : " offline"));
        kits::BannerQueue::defaultQueue().removeAll();
        kits::BannerQueue::defaultQueue().clearHistory();
        if (row.appOpens) {
            defaults->setInteger(*row.appOpens, "appOpens");
        } else {
            defaults->removeObjectForKey("appOpens");
        }
        // Flags of 0 mean unreachable; the row {2, false, true} shows that the notice follows the
        // count alone, not the network.
        networkFlags = row.online ? services::reachabilityFlagReachable : 0;
        ASSERT_NO_FATAL_FAILURE(openGallery());
        main.runFor(0.5);
        EXPECT_EQ(onScreen().shows(noticeTitle), row.notice);
        EXPECT_EQ(onScreen().shows(noticeSubtitle), row.notice);
        auto shown = banners();
        ASSERT_EQ(shown.size(), row.notice ? 1u : 0u);
        if (row.notice) {
            EXPECT_EQ(shown[0].title, noticeTitle);
            EXPECT_EQ(shown[0].subtitle, noticeSubtitle);
            EXPECT_EQ(shown[0].style, kits::BannerStyle::info);
        }
        settle();
        EXPECT_EQ(defaults->objectForKey("appOpens").has_value(), row.appOpens.has_value())
            << "the gallery never writes it";
    }
}

TEST_F(GalleryTest, LoadingQueriesDataByDescendingOrderAndShowsItAscending)
{
    // Added out of order, so the ascending display cannot come from insertion order.
    addEntry("three", 3, 3);
    addEntry("one", 1, 1);
    addEntry("two", 2, 2);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();

    const auto queries = service->memory.queries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].className, "Data");
    // One sort key on "order" with its flag set, which the test's name reads as descending; 2000
    // caps the rows of the one query.
    EXPECT_EQ(queries[0].order, (std::vector<backend::SortKey>{{"order", true}}));
    EXPECT_EQ(queries[0].limit, 2000);

    std::vector<std::string> loaded;
    for (const auto& entry : gallery->wallpapers) {
        loaded.push_back(entry->serverObjectID);
    }
    EXPECT_EQ(loaded, (Strings{"one", "two", "three"}));
    EXPECT_EQ(listedIds(), (Strings{"one", "two", "three"}));
    // Both lists hold the same pointer at row 1, so a change to an entry shows through either
    // list.
    EXPECT_EQ(gallery->filteredWallpapers[1], gallery->wallpapers[1]) << "both lists share the entries";
    EXPECT_EQ(displayedIds(), Strings{"one"});
    // Image index 1 belongs to "one", the first row.
    EXPECT_EQ(drawnIndex(), 1);
    EXPECT_TRUE(gallery->showOldest);
    EXPECT_EQ(gallery->selectedImage, 0);
}

TEST_F(GalleryTest, OfflineAtLoadShowsTheAlertAndOkLoadsOnlyOnceOnline)
{
    addEntry("only", 1, 7);
    for (bool onlineAtOk : {false, true}) {
        SCOPED_TRACE(onlineAtOk ? "online when OK is tapped" : "still offline");
        networkFlags = 0;
        ASSERT_NO_FATAL_FAILURE(openGallery());
        settle();
        // The gallery presents the alert itself, and no query is made while offline.
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(gallery->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::alert);
        EXPECT_EQ(onScreen().texts(),
                  (Strings{"No Internet Connection",
                           "A working internet connection is required to use the app", "OK"}));
        EXPECT_TRUE(service->memory.queries().empty());

        // A connection that still needs to be brought up counts as offline.
        networkFlags =
            onlineAtOk ? services::reachabilityFlagReachable
                       : services::reachabilityFlagReachable | services::reachabilityFlagConnectionRequired;
        // Counted from here because both passes share one in-memory service, whose query log
        // persists across passes.
        const auto queriesBefore = service->memory.queries().size();
        ASSERT_TRUE(onScreen().tap("OK"));
        settle();
        EXPECT_EQ(gallery->presentedViewController(), nullptr);
        EXPECT_FALSE(onScreen().shows("OK"));
        EXPECT_EQ(service->memory.queries().size() - queriesBefore, onlineAtOk ? 1u : 0u);
        // The only entry carries image 7, which is drawn only after the query made once online.
        EXPECT_EQ(drawnIndex(), onlineAtOk ? std::optional<int>(7) : std::nullopt);
    }
}

TEST_F(GalleryTest, SortTapsReorderStablyAndReloadHalfASecondLater)
{
    const std::map<std::string, int> images{{"A", 10}, {"B", 11}, {"C", 12}};
    // A and B tie on order 5 and C has 3, so the ascending list is C, B, A. Each tap reverses the
    // whole list exactly, ties included, so two taps restore C, B, A.
    for (const auto& [id, order] : {std::pair{"A", 5}, std::pair{"B", 5}, std::pair{"C", 3}}) {
        addEntry(id, order, images.at(id));
    }
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    const auto newestToOldest = resourceImage(loader, "sortIconNewestToOldest.png");
    const auto oldestToNewest = resourceImage(loader, "sortIconoldestToNewest.png");
    ASSERT_TRUE(newestToOldest && oldestToNewest);
    EXPECT_EQ(listedIds(), (Strings{"C", "B", "A"}));
    EXPECT_EQ(displayedIds(), Strings{"C"});
    EXPECT_EQ(gallery->sortingButton->imageForState(ui::ControlState::normal), newestToOldest);

    const struct {
        Strings order;
        bool showOldest;
        graphics::ImagePtr icon;
    } taps[] = {
        {{"B", "A", "C"}, false, oldestToNewest},
        {{"C", "B", "A"}, true, newestToOldest},
    };
    for (const auto& tapped : taps) {
        // The list and the icon change at the tap itself; only the collection view waits.
        tap(gallery->sortingButton.get());
        EXPECT_EQ(listedIds(), tapped.order);
        EXPECT_EQ(gallery->showOldest, tapped.showOldest);
        EXPECT_EQ(gallery->sortingButton->imageForState(ui::ControlState::normal), tapped.icon);
        // The page on screen changes only with the reload.
        const auto before = displayedIds();
        // 0.49 s leaves the page unchanged, and 0.02 s more, 0.51 s in all, shows the new first
        // row, bracketing the half-second delay.
        main.runFor(0.49);
        EXPECT_EQ(displayedIds(), before);
        main.runFor(0.02);
        EXPECT_EQ(displayedIds(), Strings{tapped.order[0]});
        // The reload also returns the selection to the first row.
        EXPECT_EQ(gallery->selectedImage, 0);
        settle();
        EXPECT_EQ(drawnIndex(), images.at(tapped.order[0]));
    }
}

TEST_F(GalleryTest, ASortTapBeforeTheEntriesArriveStillShowsThemAscending)
{
    addEntry("A", 5);
    addEntry("B", 5);
    addEntry("C", 3);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    // Tapped while the query is still pending: the direction flips at once, yet the entries that
    // arrive later are still listed ascending.
    tap(gallery->sortingButton.get());
    EXPECT_FALSE(gallery->showOldest);
    EXPECT_EQ(gallery->sortingButton->imageForState(ui::ControlState::normal),
              resourceImage(loader, "sortIconoldestToNewest.png"));
    settle();
    EXPECT_EQ(listedIds(), (Strings{"C", "B", "A"}));
    EXPECT_EQ(displayedIds(), Strings{"C"});

    // A second tap sets showOldest back without reordering the list, which was never reversed.
    tap(gallery->sortingButton.get());
    EXPECT_TRUE(gallery->showOldest);
    EXPECT_EQ(listedIds(), (Strings{"C", "B", "A"}));
    EXPECT_EQ(gallery->sortingButton->imageForState(ui::ControlState::normal),
              resourceImage(loader, "sortIconNewestToOldest.png"));
}

TEST_F(GalleryTest, EntriesWithoutANumberGoLastBothWays)
{
    // Unnumbered entries are interleaved with numbered ones in the order they are added.
    addEntry("none1", std::nullopt);
    addEntry("two", 2);
    addEntry("none2", std::nullopt);
    addEntry("one", 1);
    ASSERT_NO_FATAL_FAILURE(openGallery());
    settle();
    // Keeps the ids that start with "none", in their listed order, whatever it is.
    const auto unnumberedOrder = [&] {
        Strings ids;
        for (const auto& id : listedIds()) {
            if (id.starts_with("none")) {
                ids.push_back(id);
            }
        }
        return ids;
    };
    const auto received = unnumberedOrder();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ((Strings{listedIds()[0], listedIds()[1]}), (Strings{"one", "two"}));
    tap(gallery->sortingButton.get());
    // After the tap, the numbered pair reverses.
    EXPECT_EQ((Strings{listedIds()[0], listedIds()[1]}), (Strings{"two", "one"}));
    EXPECT_EQ(unnumberedOrder(), received) << "unnumbered entries keep their order, after the numbered ones";
}

TEST_F(GalleryTest, QueryOutcomesThatShowNoPage)
{
    const struct {
        const char* name;
        // Captureless lambdas convert to this plain function pointer; each one scripts the next
        // query before the gallery opens.
        void (*script)(backend::InMemoryService&);
        bool consoleLine;
    } cases[] = {
        {"error", [](backend::InMemoryService& memory) { memory.failNextQuery(); }, true},
        {"neither objects nor error",
         [](backend::InMemoryService& memory) { memory.answerNextQueryWithNothing(); }, false},
        {"empty result", [](backend::InMemoryService&) {}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        console.clear();
        row.script(service->memory);
        ASSERT_NO_FATAL_FAILURE(openGallery());
        settle();
        // Only a failed query logs the line; an empty answer or one with neither objects nor error
        // is silent.
        EXPECT_EQ(console.contains("error querying for wallpapers"), row.consoleLine);
        EXPECT_TRUE(gallery->filteredWallpapers.empty());
        EXPECT_TRUE(gallery->collectionView->visibleCells().empty());

        // The sort button still flips its direction and reloads an empty gallery.
        tap(gallery->sortingButton.get());
        // showOldest starts true, so one tap makes it false even with nothing listed.
        EXPECT_FALSE(gallery->showOldest);
        settle();
        EXPECT_TRUE(gallery->collectionView->visibleCells().empty());
        EXPECT_EQ(gallery->selectedImage, 0);
    }
}

TEST_F(GalleryTest, LayoutPlacesTheButtonsAlongTheBottomAndTheSpinnerInTheMiddle)
{
    ASSERT_NO_FATAL_FAILURE(openGallery());
    const auto frameOf = [&](const std::shared_ptr<ui::View>& view) {
        return view->convertRectToView(view->bounds(), gallery->view().get());
    };
    // Frames are in the gallery view's coordinates; the collection view covers the whole 390 × 844
    // window.
    EXPECT_EQ(frameOf(gallery->collectionView.get()), (graphics::Rect{0, 0, 390, 844}));
    EXPECT_EQ(frameOf(gallery->saveButton.get()), (graphics::Rect{155, 744, 80, 80}));
    EXPECT_EQ(frameOf(gallery->generatorButton.get()), (graphics::Rect{95, 774, 50, 50}));
    EXPECT_EQ(frameOf(gallery->settingsButton.get()), (graphics::Rect{245, 774, 50, 50}));
    // Sorting sits at the left, then generator, save and settings; the 50-point buttons share the
    // bottom edge 824 with the 80-point save button.
    EXPECT_EQ(frameOf(gallery->sortingButton.get()), (graphics::Rect{40, 774, 50, 50}));
    const auto spinner = frameOf(gallery->activityIndicator.get());
    // 195 and 422 are half of 390 and 844, the window's centre.
    EXPECT_DOUBLE_EQ(spinner.midX(), 195);
    EXPECT_DOUBLE_EQ(spinner.midY(), 422);
}

TEST_F(GalleryTest, TheBarIsStyledForTheStackAndHiddenOnlyWhileTheGalleryShows)
{
    ASSERT_NO_FATAL_FAILURE(openGallery());
    const auto bar = navigation->navigationBar();
    const auto background = bar->backgroundImage(ui::BarMetrics::defaultMetrics);
    ASSERT_TRUE(background);
    // Background and shadow are set to empty images, not left unset.
    EXPECT_TRUE(background->isEmpty());
    ASSERT_TRUE(bar->shadowImage());
    EXPECT_TRUE(bar->shadowImage()->isEmpty());
    EXPECT_TRUE(bar->isTranslucent());
    EXPECT_EQ(bar->tintColor(), graphics::Color::whiteColor());
    EXPECT_EQ(navigation->view()->backgroundColor(), graphics::Color::clearColor());
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    // A plain pushed controller shows the bar; popping back to the gallery hides it again.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    navigation->popViewController(false);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}
