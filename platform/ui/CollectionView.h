#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ViewTemplate;

/*
 * A scroll view that tiles one section of items with reusable cells, placed by a flow layout.
 *
 * 1. The placement is worked out when first needed after a reload or a change of size: the data
 *    source gives the number of items, the layout places them (sizes and line spacing through the
 *    delegate), and the content size follows.
 * 2. Whenever the offset moves (a drag, a step of settling, a layout pass) the visible rectangle is
 *    compared with the items' frames. Items that now overlap it are shown first, in item order: the
 *    data source gives a cell (dequeued from the pool), it is placed, and the delegate hears
 *    `willDisplay`. Then the items that no longer overlap it leave, in item order: the delegate hears
 *    `didEndDisplaying` and the cell goes back to the pool of its reuse identifier. So while the
 *    content moves, the page coming in is announced before the page going out has ended.
 * 3. A drag moves the offset with the finger along the scroll direction (past either end at half the
 *    finger's pace). On release with paging, the content settles on the page boundary next in the
 *    direction the finger was moving (the nearest one when it rested) over `pagingDuration` on the
 *    main queue's clock, and the delegate then hears `scrollViewDidEndDecelerating`. A release exactly
 *    on a boundary settles nothing and reports nothing. Without paging only an overshoot settles back.
 * 4. `reloadData` ends the display of every visible cell at once (each reported), forgets the
 *    placement, and shows the items visible then.
 */
class CollectionView : public ScrollView {
public:
    static constexpr double pagingDuration = 0.3;
    static constexpr double frameInterval = 1.0 / 60.0;

    static std::shared_ptr<CollectionView> create(graphics::Rect frame = {});
    explicit CollectionView(graphics::Rect frame = {});
    std::string className() const override { return "CollectionView"; }

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    // Also the scroll view's delegate.
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    CollectionViewFlowLayout& collectionViewLayout() { return layout_; }
    void setScrollDirection(ScrollDirection direction);
    void setItemSize(graphics::Size size);
    void setMinimumLineSpacing(double spacing);
    void setMinimumInteritemSpacing(double spacing);
    // Works the placement out again before it is next needed.
    void invalidateLayout();

    // Cells of this identifier are made from `prototype`, whose root view must be a collection view cell.
    void registerPrototype(const std::string& reuseIdentifier, std::shared_ptr<const ViewTemplate> prototype);
    // A cell from the pool, or a new one from the prototype. An unknown identifier is a programmer
    // mistake (std::logic_error).
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                            const IndexPath& indexPath);

    void reloadData();
    std::int64_t numberOfItemsInSection(std::int64_t section);
    // The item whose frame holds `point` (in the collection view's own coordinates), or none.
    std::optional<IndexPath> indexPathForItem(graphics::Point point);
    std::optional<graphics::Rect> frameForItem(const IndexPath& indexPath);
    // The cell of a visible item, or null.
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

protected:
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    bool horizontal() const { return layout_.scrollDirection() == ScrollDirection::horizontal; }
    double offsetAlong() const;
    double pageLength() const;
    double maximumOffsetAlong() const;
    void setOffsetAlong(double offset);
    void ensurePlacement();
    void updateVisibleCells();
    void show(std::int64_t item);
    void endDisplay(std::int64_t item);
    void enqueue(const std::shared_ptr<CollectionViewCell>& cell);
    void clampOffset();

    void handlePan(PanGestureRecognizer& pan);
    double settleTarget(double velocity) const;
    void settle(double target);
    void settleStep(std::uint64_t generation);
    void stopSettling();

    CollectionViewFlowLayout layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::map<std::string, std::shared_ptr<const ViewTemplate>> prototypes_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
    std::map<std::int64_t, std::shared_ptr<CollectionViewCell>> visible_;

    bool placementValid_ = false;
    graphics::Size placedSize_;
    std::int64_t itemCount_ = 0;
    std::vector<graphics::Rect> frames_;
    // Goes up with every reload, so an update interrupted by one starts over.
    std::uint64_t reloads_ = 0;
    bool updating_ = false;
    bool updateAgain_ = false;

    bool panHooked_ = false;
    bool dragging_ = false;
    double dragStart_ = 0;
    bool decelerating_ = false;
    std::uint64_t settleGeneration_ = 0;
    double settleFrom_ = 0;
    double settleTo_ = 0;
    double settleStart_ = 0;
};

} // namespace ui
