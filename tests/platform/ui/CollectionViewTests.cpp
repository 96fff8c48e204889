/*
 * Tests CollectionView as a horizontal, paging gallery loaded from a JSON interface description.
 * The description goes through an InterfaceLoader whose registry holds the platform classes plus
 * PageCell and PagesScreen, and the view is placed in a 300 by 500 window. PagesScreen is both
 * data source and flow-layout delegate: its fields set the item count, item size and line spacing,
 * and it logs display, end-of-display and deceleration callbacks. Tests send touches to the window
 * and move time on a VirtualMainQueue, so paging settles on that virtual clock. They cover cell
 * prototypes and reuse, layout from delegate sizes, callback order, where a release settles,
 * bouncing, hit testing and reload.
 */
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlatformClasses.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewTemplate.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using graphics::Point;
using graphics::Rect;
using graphics::Size;
using ui::IndexPath;
using ui::TouchPhase;
using Strings = std::vector<std::string>;

namespace {

class PageCell : public ui::CollectionViewCell {
public:
    ui::Outlet<ui::Label> label;
    bool labelConnectedAtAwake = false;
    int reuses = 0;
    // Records whether the label outlet was already connected when the cell woke from its
    // prototype.
    void awakeFromNib() override { labelConnectedAtAwake = static_cast<bool>(label); }
    // Counts reuses so a test can tell how many times pooled cells were handed out again.
    void prepareForReuse() override { ++reuses; }
};

// Data source and delegate of the collection view under test: pages of its own size unless told
// otherwise, and a log of every callback.
class PagesScreen : public ui::ViewController,
                    public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegateFlowLayout {
public:
    ui::Outlet<ui::CollectionView> collectionView;
    std::int64_t count = 5;
    std::optional<Size> itemSize;
    double lineSpacing = 0;
    std::string reuseIdentifier = "Page";
    Strings log;
    std::vector<std::shared_ptr<ui::CollectionViewCell>> cellsMade;

    std::int64_t numberOfItemsInSection(ui::CollectionView&, std::int64_t) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const IndexPath& path) override
    {
        // Dequeue either returns a pooled cell or makes one from the prototype, and the tests show
        // it throws logic_error for an unknown identifier.
        auto cell = view.dequeueReusableCell(reuseIdentifier, path);
        // Only cells not seen before are added, so the size of cellsMade is the number of distinct
        // cells created.
        if (std::find(cellsMade.begin(), cellsMade.end(), cell) == cellsMade.end()) {
            cellsMade.push_back(cell);
        }
        // The label is set on every call, so a reused cell shows the item it now stands for.
        std::dynamic_pointer_cast<PageCell>(cell)->label->setText("page " + std::to_string(path.item));
        return cell;
    }
    void willDisplay(ui::CollectionView&, const std::shared_ptr<ui::CollectionViewCell>&,
                     const IndexPath& path) override
    {
        log.push_back("will " + std::to_string(path.item));
    }
    void didEndDisplaying(ui::CollectionView&, const std::shared_ptr<ui::CollectionViewCell>&,
                          const IndexPath& path) override
    {
        log.push_back("end " + std::to_string(path.item));
    }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { log.push_back("decelerated"); }
    Size sizeForItemAt(ui::CollectionView& view, ui::CollectionViewFlowLayout&, const IndexPath&) override
    {
        // With no itemSize set, each item takes the collection view's own frame size, so one item
        // fills one page.
        return itemSize.value_or(view.frame().size);
    }
    double minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                          std::int64_t) override
    {
        return lineSpacing;
    }
};

// The root view and the collection view are both 300 by 500; the collection view scrolls
// horizontally with paging, takes the owner as data source and delegate, and has one PageCell
// prototype with a label outlet.
constexpr const char* pagesNib = R"({
  "owner": "PagesScreen",
  "view": { "class": "View", "properties": { "frame": [0, 0, 300, 500] },
    "subviews": [
      { "class": "CollectionView", "outlet": "collectionView",
        "properties": { "frame": [0, 0, 300, 500], "scrollDirection": "horizontal", "pagingEnabled": true },
        "connections": { "dataSource": "owner", "delegate": "owner" },
        "prototypes": [
          { "class": "PageCell", "reuseIdentifier": "Page",
            "subviews": [ { "class": "Label", "outlet": "label" } ] } ] } ] } })";

class CollectionViewTest : public ::testing::Test {
protected:
    CollectionViewTest()
    {
        auto registry = std::make_shared<ui::ClassRegistry>();
        ui::registerPlatformClasses(*registry);
        // Registers PageCell as a kind of CollectionViewCell and maps its label outlet, so the
        // description can name both.
        registry->addView<PageCell>("PageCell", "CollectionViewCell").outlet("label", &PageCell::label);
        registry->addController<PagesScreen>("PagesScreen")
            .outlet("collectionView", &PagesScreen::collectionView);
        loader = std::make_shared<ui::InterfaceLoader>(registry, testsupport::resourcesDirectory());
    }

    // Makes the screen's view from the description and puts it in the window; the collection view
    // shows its first items at the first layout pass.
    void show()
    {
        auto nib = loader->nibFromText(pagesNib, "Pages.json");
        ASSERT_TRUE(nib) << nib.error().message;
        // PagesScreen is the owner, so its collectionView outlet is connected here.
        root = (*nib)->instantiate(screen);
        window->addSubview(root);
        // This layout pass is when the first visible item is requested and announced.
        window->layoutIfNeeded();
        pages = screen->collectionView.get();
    }

    // A finger drag along x through the collection view, in `steps` equal moves `interval` apart;
    // with `rest` the finger stays still that long before it lifts.
    void drag(double fromX, double toX, int steps = 4, double interval = 0.02, double rest = 0)
    {
        window->sendTouch(TouchPhase::began, {fromX, 250});
        for (int i = 1; i <= steps; ++i) {
            main.runFor(interval);
            // Move i puts the finger at fromX + (toX - fromX) * i / steps; for 250 to 50 in 4
            // steps that gives 200, 150, 100 and 50.
            window->sendTouch(TouchPhase::moved, {fromX + (toX - fromX) * i / steps, 250});
        }
        // With rest 0 the finger lifts straight after its last move; a positive rest keeps it
        // still first.
        main.runFor(rest);
        window->sendTouch(TouchPhase::ended, {toX, 250});
    }

    // Moved by code: the cells follow at the next layout pass.
    void scrollTo(double x)
    {
        pages->setContentOffset({x, 0});
        // Setting the offset alone does not place the cells, so layout is requested and run here.
        pages->setNeedsLayout();
        window->layoutIfNeeded();
    }

    // Returns the log collected so far and leaves it empty.
    Strings takeLog() { return std::exchange(screen->log, {}); }

    testsupport::VirtualMainQueue main;
    std::shared_ptr<ui::InterfaceLoader> loader;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 300, 500});
    std::shared_ptr<PagesScreen> screen = std::make_shared<PagesScreen>();
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::CollectionView> pages;
};

} // namespace

TEST_F(CollectionViewTest, PrototypeCellsAreMadeConnectedAwakenedAndReused)
{
    show();
    EXPECT_EQ(takeLog(), (Strings{"will 0"}));
    ASSERT_EQ(screen->cellsMade.size(), 1u);
    auto first = std::dynamic_pointer_cast<PageCell>(screen->cellsMade[0]);
    EXPECT_TRUE(first->labelConnectedAtAwake);
    EXPECT_EQ(first->reuseIdentifier(), "Page");
    EXPECT_EQ(first->label->text(), "page 0");
    EXPECT_EQ(first->superview(), pages);
    // No itemSize is set, so the first cell covers the whole 300 by 500 view.
    EXPECT_EQ(first->frame(), (Rect{0, 0, 300, 500}));

    // Paging to the end needs two cells at most: the one leaving is reused for the next page.
    for (int page = 1; page < 5; ++page) {
        // Each drag of 200 points forward, followed by a second of settling, moves the gallery one
        // page on.
        drag(250, 50);
        main.runFor(1);
    }
    EXPECT_EQ(screen->cellsMade.size(), 2u);
    EXPECT_EQ(pages->indexPathsForVisibleItems(), (std::vector<IndexPath>{IndexPath::forItem(4)}));
    auto last = std::dynamic_pointer_cast<PageCell>(pages->cellForItem(IndexPath::forItem(4)));
    EXPECT_EQ(last->label->text(), "page 4");
    EXPECT_EQ(last->frame(), (Rect{1200, 0, 300, 500}));
    // Five pages with two cells made means pages 2, 3 and 4 were shown by reused cells, which adds
    // up to 3 reuses.
    EXPECT_EQ(first->reuses + std::dynamic_pointer_cast<PageCell>(screen->cellsMade[1])->reuses, 3);
    // A cell waiting in the pool is not in the hierarchy.
    EXPECT_EQ(pages->subviews().size(), 1u);
}

TEST_F(CollectionViewTest, DequeueRefusesUnknownIdentifiersAndPrototypesThatAreNoCells)
{
    screen->reuseIdentifier = "Missing";
    try {
        // show throws from cellForItemAt during the first layout pass, when the unknown identifier
        // is dequeued.
        show();
        FAIL() << "an unknown reuse identifier was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("no cell prototype has the reuse identifier \"Missing\""),
                  std::string::npos)
            << error.what();
    }

    auto host = ui::CollectionView::create();
    auto nib = loader->nibFromText(R"({"owner": "ViewController", "view": {"class": "View"}})", "Plain.json");
    ASSERT_TRUE(nib);
    // The description's root is a plain View, not a cell, so it is refused as a prototype.
    EXPECT_THROW(host->registerPrototype("Plain", *nib), std::logic_error);
}

TEST_F(CollectionViewTest, ItemSizesAndLineSpacingComeFromTheDelegate)
{
    const struct {
        Size item;
        double spacing;
        std::vector<Rect> frames;
        double contentWidth;
    } cases[] = {
        {{300, 500}, 0, {{0, 0, 300, 500}, {300, 0, 300, 500}, {600, 0, 300, 500}}, 900},
        {{300, 500}, 20, {{0, 0, 300, 500}, {320, 0, 300, 500}, {640, 0, 300, 500}}, 940},
        // Two items fit in one column (the layout's interitem spacing is 10 by default).
        {{100, 240}, 10, {{0, 0, 100, 240}, {0, 250, 100, 240}, {110, 0, 100, 240}}, 210},
    };
    screen->count = 3;
    show();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.spacing);
        screen->itemSize = row.item;
        screen->lineSpacing = row.spacing;
        // reloadData asks the delegate again for the sizes and spacing set above.
        pages->reloadData();
        for (int item = 0; item < 3; ++item) {
            EXPECT_EQ(pages->frameForItem(IndexPath::forItem(item)),
                      row.frames[static_cast<std::size_t>(item)]);
        }
        EXPECT_EQ(pages->contentSize(), (Size{row.contentWidth, 500}));
    }
}

TEST_F(CollectionViewTest, ThePageComingInIsAnnouncedBeforeThePageGoingOutEnds)
{
    show();
    takeLog();
    window->sendTouch(TouchPhase::began, {250, 250});
    main.runFor(0.02);
    window->sendTouch(TouchPhase::moved, {238, 250}); // past the hysteresis: 12 points of page 1 show
    EXPECT_EQ(pages->contentOffset(), (Point{12, 0}));
    // Page 1 is announced as soon as any part of it shows.
    EXPECT_EQ(takeLog(), (Strings{"will 1"}));
    main.runFor(0.02);
    window->sendTouch(TouchPhase::moved, {100, 250});
    main.runFor(0.02);
    window->sendTouch(TouchPhase::ended, {100, 250});
    EXPECT_TRUE(pages->isDecelerating());
    // Page 0 is still partly visible after the release, so its end is not reported yet.
    EXPECT_TRUE(takeLog().empty());

    // Settling runs on the main queue's clock and reports its end once.
    main.runFor(ui::CollectionView::pagingDuration / 2);
    // Halfway through the paging duration the offset lies between the release point at 150 and the
    // target at 300.
    EXPECT_GT(pages->contentOffset().x, 150);
    EXPECT_LT(pages->contentOffset().x, 300);
    EXPECT_TRUE(takeLog().empty());
    main.runFor(ui::CollectionView::pagingDuration);
    EXPECT_EQ(pages->contentOffset(), (Point{300, 0}));
    // Page 0 ends before the deceleration is reported, and each is reported once.
    EXPECT_EQ(takeLog(), (Strings{"end 0", "decelerated"}));
    main.runUntilIdle();
    EXPECT_TRUE(takeLog().empty());

    // The drag's translation stays readable until the next drag begins.
    const auto& pan = pages->panGestureRecognizer();
    // The translation is 100 - 250 = -150 along x.
    EXPECT_EQ(pan->translationInView(root.get()), (Point{-150, 0}));
    window->sendTouch(TouchPhase::began, {100, 250});
    EXPECT_EQ(pan->translationInView(root.get()), (Point{-150, 0}));
    window->sendTouch(TouchPhase::moved, {130, 250});
    // The first move of the new drag resets the translation: 130 - 100 = 30.
    EXPECT_EQ(pan->translationInView(root.get()), (Point{30, 0}));
    // Dragging back brings page 0 into view again.
    EXPECT_EQ(takeLog(), (Strings{"will 0"}));
    window->sendTouch(TouchPhase::ended, {130, 250});
}

TEST_F(CollectionViewTest, AReleaseSettlesOnTheNextPageInTheDirectionOfMotion)
{
    const struct {
        const char* name;
        double from, to;
        double rest;
        double expectedOffset;
    } cases[] = {
        {"short flick forward", 250, 200, 0, 600},
        {"short flick back", 200, 250, 0, 0},
        {"long drag forward, finger at rest", 290, 90, 0.2, 600},
        {"short drag forward, finger at rest", 250, 200, 0.2, 300},
    };
    screen->count = 5;
    show();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case starts from page 1 at offset 300.
        scrollTo(300);
        takeLog();
        drag(row.from, row.to, 4, 0.02, row.rest);
        main.runFor(1);
        EXPECT_EQ(pages->contentOffset(), (Point{row.expectedOffset, 0}));
        auto log = takeLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "decelerated");
    }
}

TEST_F(CollectionViewTest, AReleaseOnAPageBoundaryReportsNoDeceleration)
{
    show();
    takeLog();
    // 280 to -20 in 3 steps of 100 points is exactly one page, and the rest before the lift leaves
    // no speed, so no settling is needed.
    drag(280, -20, 3, 0.05, 0.2); // exactly one page, finger at rest
    EXPECT_FALSE(pages->isDecelerating());
    main.runFor(1);
    EXPECT_EQ(pages->contentOffset(), (Point{300, 0}));
    // No "decelerated" entry appears, since the release left nothing to settle.
    EXPECT_EQ(takeLog(), (Strings{"will 1", "end 0"}));
}

TEST_F(CollectionViewTest, AnEmptyGalleryBouncesBackAndFindsNoItem)
{
    screen->count = 0;
    show();
    drag(100, 250);
    // The drag of +150 with no content moves the offset below 0.
    EXPECT_LT(pages->contentOffset().x, 0); // pulled past the start, at half the finger's pace
    main.runFor(1);
    EXPECT_EQ(pages->contentOffset(), (Point{0, 0}));
    // With no items nothing is announced; only the bounce back reports a deceleration.
    EXPECT_EQ(takeLog(), (Strings{"decelerated"}));
    EXPECT_EQ(pages->indexPathForItem({150, 250}), std::nullopt);
}

TEST_F(CollectionViewTest, IndexPathForItemAnswersOnlyWhereAnItemLies)
{
    screen->count = 3;
    screen->itemSize = Size{300, 400};
    show();
    const struct {
        Point point;
        std::optional<IndexPath> expected;
    } cases[] = {
        {{150, 250}, IndexPath::forItem(0)},
        {{300, 0}, IndexPath::forItem(1)},
        {{899, 399}, IndexPath::forItem(2)},
        {{900, 10}, std::nullopt},
        {{-1, 10}, std::nullopt},
        {{150, 450}, std::nullopt},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(pages->indexPathForItem(row.point), row.expected) << row.point.x << ", " << row.point.y;
    }
}

TEST_F(CollectionViewTest, ReloadEndsEveryVisibleCellThenShowsTheVisibleItemsAgain)
{
    show();
    window->sendTouch(TouchPhase::began, {250, 250});
    // The offset reaches 150 without any settling, so pages 0 and 1 are both on screen.
    window->sendTouch(TouchPhase::moved, {100, 250}); // pages 0 and 1 both show
    takeLog();
    pages->reloadData();
    // Reload ends every visible cell before announcing any of them again.
    EXPECT_EQ(takeLog(), (Strings{"end 0", "end 1", "will 0", "will 1"}));
    window->sendTouch(TouchPhase::ended, {100, 250});
    main.runFor(1);

    // Fewer items than the offset reached: the content comes back to the last one.
    scrollTo(1200);
    takeLog();
    screen->count = 2;
    pages->reloadData();
    // Two items make the content 600 wide, so the offset is pulled back to 300, where the last
    // item begins.
    EXPECT_EQ(pages->contentOffset(), (Point{300, 0}));
    EXPECT_EQ(takeLog(), (Strings{"end 4", "will 1"}));
}
