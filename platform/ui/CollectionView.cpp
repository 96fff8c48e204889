/*
 * Tiles one section of items with reusable cells inside a scroll view. The setters change the flow
 * layout or the sources and only mark the placement stale. ensurePlacement works out the item
 * frames and content size again when they are stale or the bounds size changed, and
 * updateVisibleCells compares those frames with the bounds to show items and end them through the
 * data source and delegate. Cells come from a pool per reuse identifier, or from a registered
 * prototype, and go back to the pool when their item leaves. A pan moves the offset along the
 * scroll direction, and on release settle animates towards a target in steps on the main queue.
 */
#include "platform/ui/CollectionView.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ViewTemplate.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ui {

namespace {

// Finger speeds below this (points per second) count as a finger at rest.
constexpr double restingVelocity = 1;

// Clears a flag when the scope ends, also when a callback throws.
class FlagGuard {
public:
    // The guard takes one reference and cannot be copied, so exactly one destructor resets the
    // flag; updateVisibleCells reads the set flag to tell that a pass is already running.
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

// Callers get the view in a shared_ptr, which shared_from_this in didMoveToSuperview and settle
// relies on.
std::shared_ptr<CollectionView> CollectionView::create(graphics::Rect frame)
{
    return std::make_shared<CollectionView>(frame);
}

CollectionView::CollectionView(graphics::Rect frame) : ScrollView(frame) {}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    // Only a weak reference is kept; an expired source reads as none, which gives zero items.
    dataSource_ = std::move(dataSource);
    invalidateLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    delegate_ = delegate;
    // The same object also receives the scroll view's events. Changing the delegate invalidates
    // the placement because a CollectionViewDelegateFlowLayout delegate sizes items and spaces
    // lines.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    invalidateLayout();
}

void CollectionView::setScrollDirection(ScrollDirection direction)
{
    layout_.setScrollDirection(direction);
    invalidateLayout();
}

void CollectionView::setItemSize(graphics::Size size)
{
    layout_.setItemSize(size);
    invalidateLayout();
}

void CollectionView::setMinimumLineSpacing(double spacing)
{
    layout_.setMinimumLineSpacing(spacing);
    invalidateLayout();
}

void CollectionView::setMinimumInteritemSpacing(double spacing)
{
    layout_.setMinimumInteritemSpacing(spacing);
    invalidateLayout();
}

void CollectionView::invalidateLayout()
{
    // This only marks the placement stale; the next ensurePlacement recomputes it, whether a
    // layout pass or a query such as frameForItem calls it first.
    placementValid_ = false;
    setNeedsLayout();
}

void CollectionView::registerPrototype(const std::string& reuseIdentifier,
                                       std::shared_ptr<const ViewTemplate> prototype)
{
    // Checking here lets dequeueReusableCell static-cast the instantiated root without testing it
    // again; a null prototype and a root class that is not a cell both throw.
    static const TypeRequirement isCell = typeRequirement<CollectionViewCell>("ui::CollectionViewCell");
    if (!prototype || !isCell.isSatisfiedBy(prototype->rootClass())) {
        throw std::logic_error("CollectionView: the prototype \"" + reuseIdentifier + "\" is " +
                               (prototype ? "a " + prototype->rootClass().name() : std::string("missing")) +
                               ", not a collection view cell");
    }
    // Registering an identifier again replaces its prototype; cells already pooled under it stay
    // there.
    prototypes_[reuseIdentifier] = std::move(prototype);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath& indexPath)
{
    std::shared_ptr<CollectionViewCell> cell;
    // operator[] makes an empty pool the first time an identifier is seen, so an identifier that
    // has never been pooled falls through to the prototype lookup.
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        cell = std::move(pool.back());
        pool.pop_back();
        // Only a cell taken from the pool gets prepareForReuse; a newly instantiated cell does
        // not.
        cell->prepareForReuse();
    } else {
        auto prototype = prototypes_.find(reuseIdentifier);
        if (prototype == prototypes_.end()) {
            std::string known;
            for (const auto& entry : prototypes_) {
                known += (known.empty() ? "" : ", ") + entry.first;
            }
            throw std::logic_error("CollectionView: no cell prototype has the reuse identifier \"" +
                                   reuseIdentifier + "\" (known: " + (known.empty() ? "none" : known) + ")");
        }
        // The prototype was checked to make a cell when it was registered.
        cell = std::static_pointer_cast<CollectionViewCell>(prototype->second->instantiate());
        // Only cells made here get an identifier, and enqueue pools only cells that have one.
        cell->reuseIdentifier_ = reuseIdentifier;
    }
    // This also brings the placement up to date. An index path outside it leaves the frame
    // unchanged, and show sets the frame again anyway.
    if (auto frame = frameForItem(indexPath)) {
        cell->setFrame(*frame);
    }
    return cell;
}

// ---- placement and the visible cells

void CollectionView::ensurePlacement()
{
    const auto size = bounds().size;
    // Scrolling keeps the bounds size, so a scroll reuses the frames and costs nothing here.
    if (placementValid_ && placedSize_ == size) {
        return;
    }
    auto source = dataSource();
    // A negative count from the data source is taken as zero.
    itemCount_ = source ? std::max<std::int64_t>(0, source->numberOfItemsInSection(*this, 0)) : 0;
    auto placement = layout_.place(*this, itemCount_, size);
    frames_ = std::move(placement.frames);
    placementValid_ = true;
    placedSize_ = size;
    setContentSize(placement.contentSize);
    // Shown cells follow their items' new frames. A cell whose item is now past the count keeps
    // its old frame until the next update ends it.
    for (const auto& [item, cell] : visible_) {
        if (item < itemCount_) {
            cell->setFrame(frames_[static_cast<std::size_t>(item)]);
        }
    }
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Placement comes first so clampOffset sees the new maximum, and clamping comes before the
    // visible pass so the cells match the offset that stays.
    ensurePlacement();
    clampOffset();
    updateVisibleCells();
}

void CollectionView::clampOffset()
{
    // During a drag or settle the offset may lie past either end on purpose (the half-pace
    // overshoot), so it is left alone.
    if (dragging_ || decelerating_) {
        return;
    }
    const double offset = offsetAlong();
    const double clamped = std::clamp(offset, 0.0, maximumOffsetAlong());
    if (clamped != offset) {
        setOffsetAlong(clamped);
    }
}

void CollectionView::updateVisibleCells()
{
    if (updating_) {
        // A callback moved the content or reloaded: the running update starts over when it is done.
        updateAgain_ = true;
        return;
    }
    // The guard clears updating_ even if a delegate or data source callback throws, so later
    // updates are not silently swallowed.
    FlagGuard guard(updating_);
    do {
        updateAgain_ = false;
        ensurePlacement();
        // This is a snapshot for this pass; any reload from a callback below changes reloads_ and
        // makes the rest of the pass stale.
        const auto reloads = reloads_;
        const auto visibleRect = bounds();
        std::vector<std::int64_t> wanted;
        // Empty bounds want nothing, so every visible item leaves.
        if (!visibleRect.isEmpty()) {
            for (std::int64_t item = 0; item < itemCount_; ++item) {
                if (frames_[static_cast<std::size_t>(item)].intersects(visibleRect)) {
                    // wanted is filled in ascending item order, which the binary_search below
                    // depends on.
                    wanted.push_back(item);
                }
            }
        }
        // Shows come before ends. For example, with items 0–3 visible and a scroll that wants 2–5,
        // items 4 and 5 are shown, then 0 and 1 end.
        for (auto item : wanted) {
            // A reload already ended every cell and may have changed the count, so the loop stops
            // and the pass runs again.
            if (reloads != reloads_) {
                break;
            }
            if (!visible_.contains(item)) {
                show(item);
            }
        }
        std::vector<std::int64_t> leaving;
        for (const auto& entry : visible_) {
            if (!std::binary_search(wanted.begin(), wanted.end(), entry.first)) {
                leaving.push_back(entry.first);
            }
        }
        for (auto item : leaving) {
            if (reloads != reloads_) {
                break;
            }
            // A callback in an earlier endDisplay may already have removed this item.
            if (visible_.contains(item)) {
                endDisplay(item);
            }
        }
        if (reloads != reloads_) {
            updateAgain_ = true;
        }
    } while (updateAgain_);
}

void CollectionView::show(std::int64_t item)
{
    auto source = dataSource();
    // Without a source the item is not recorded as visible, so every later update tries to show it
    // again.
    if (!source) {
        return;
    }
    const auto indexPath = IndexPath::forItem(item);
    auto cell = source->cellForItemAt(*this, indexPath);
    if (!cell) {
        throw std::logic_error("CollectionView: the data source gave no cell for item " +
                               std::to_string(item));
    }
    cell->setFrame(frames_[static_cast<std::size_t>(item)]);
    // enqueue removed pooled cells from their superview, so they are inserted again; a cell that
    // is already a subview keeps its place.
    if (cell->superview().get() != this) {
        // Behind anything else the collection view holds.
        insertSubview(cell, 0);
    }
    // If the data source returns a cell already shown for another item, both items map to it, and
    // enqueue keeps it while either still holds it.
    visible_[item] = cell;
    if (auto d = delegate()) {
        d->willDisplay(*this, cell, indexPath);
    }
}

void CollectionView::endDisplay(std::int64_t item)
{
    // The item must be in visible_; each caller checks contains first.
    auto it = visible_.find(item);
    auto cell = it->second;
    visible_.erase(it);
    if (auto d = delegate()) {
        d->didEndDisplaying(*this, cell, IndexPath::forItem(item));
    }
    // The delegate hears about the cell while it is still a subview, because enqueue removes it
    // only afterwards.
    enqueue(cell);
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell)
{
    // Shown again for another item, unless that item is already showing it.
    for (const auto& entry : visible_) {
        // The same cell may still be mapped to another item, so it stays on screen and out of the
        // pool.
        if (entry.second == cell) {
            return;
        }
    }
    cell->removeFromSuperview();
    // A cell made in code has an empty identifier and is dropped, not pooled.
    if (!cell->reuseIdentifier().empty()) {
        pool_[cell->reuseIdentifier()].push_back(cell);
    }
}

void CollectionView::reloadData()
{
    ++reloads_;
    // visible_ is empty before any callback runs, so during didEndDisplaying cellForItem and
    // visibleCells report nothing, and enqueue pools every cell.
    auto ending = std::move(visible_);
    visible_.clear();
    for (const auto& [item, cell] : ending) {
        if (auto d = delegate()) {
            d->didEndDisplaying(*this, cell, IndexPath::forItem(item));
        }
        enqueue(cell);
    }
    invalidateLayout();
    // With empty bounds the items wait for the layout pass that invalidateLayout requested through
    // setNeedsLayout.
    if (!bounds().isEmpty()) {
        ensurePlacement();
        clampOffset();
        updateVisibleCells();
    }
}

std::int64_t CollectionView::numberOfItemsInSection(std::int64_t section)
{
    ensurePlacement();
    return section == 0 ? itemCount_ : 0;
}

std::optional<graphics::Rect> CollectionView::frameForItem(const IndexPath& indexPath)
{
    ensurePlacement();
    // Only section 0 exists; any other section or an item outside 0..count-1 has no frame.
    if (indexPath.section != 0 || indexPath.item < 0 || indexPath.item >= itemCount_) {
        return std::nullopt;
    }
    return frames_[static_cast<std::size_t>(indexPath.item)];
}

std::optional<IndexPath> CollectionView::indexPathForItem(graphics::Point point)
{
    ensurePlacement();
    // The scan runs in item order, so the lowest item wins if several frames hold the point.
    for (std::int64_t item = 0; item < itemCount_; ++item) {
        if (frames_[static_cast<std::size_t>(item)].contains(point)) {
            return IndexPath::forItem(item);
        }
    }
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& indexPath) const
{
    // This answers from the cells of the last update only and does not refresh the placement.
    if (indexPath.section != 0) {
        return nullptr;
    }
    auto it = visible_.find(indexPath.item);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    // The cells come out in item order, because visible_ is a map keyed by item.
    for (const auto& entry : visible_) {
        cells.push_back(entry.second);
    }
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> paths;
    for (const auto& entry : visible_) {
        paths.push_back(IndexPath::forItem(entry.first));
    }
    return paths;
}

// ---- scrolling

double CollectionView::offsetAlong() const
{
    return horizontal() ? contentOffset().x : contentOffset().y;
}

double CollectionView::pageLength() const
{
    return horizontal() ? bounds().width() : bounds().height();
}

double CollectionView::maximumOffsetAlong() const
{
    return horizontal() ? maximumContentOffset().x : maximumContentOffset().y;
}

void CollectionView::setOffsetAlong(double offset)
{
    auto point = contentOffset();
    (horizontal() ? point.x : point.y) = offset;
    setContentOffset(point);
    // Every offset change refreshes the cells at once, so drags and settle steps show items
    // without waiting for a layout pass.
    updateVisibleCells();
}

void CollectionView::didMoveToSuperview()
{
    ScrollView::didMoveToSuperview();
    // The target is added once per view, so a view that moves between superviews does not handle
    // each pan twice.
    if (panHooked_) {
        return;
    }
    panHooked_ = true;
    std::weak_ptr<CollectionView> weakSelf = std::static_pointer_cast<CollectionView>(shared_from_this());
    // The lambda captures a weak pointer, so the recognizer does not keep the view alive.
    panGestureRecognizer()->addTarget([weakSelf](GestureRecognizer& recognizer) {
        if (auto self = weakSelf.lock()) {
            self->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
        }
    });
}

void CollectionView::handlePan(PanGestureRecognizer& pan)
{
    switch (pan.state()) {
    case GestureState::began:
        // A new touch cancels any pending settle step.
        stopSettling();
        ensurePlacement();
        dragging_ = true;
        dragStart_ = offsetAlong();
        if (auto d = delegate()) {
            d->scrollViewWillBeginDragging(*this);
        }
        // The began event also applies its own translation.
        [[fallthrough]];
    case GestureState::changed: {
        const auto translation = pan.translationInView(this);
        // Dragging the finger towards the start moves the offset towards the end. For example,
        // dragStart 100 and translation -30 give 130; with maximum 200, an offset of 240 becomes
        // 220 and -40 becomes -20.
        double offset = dragStart_ - (horizontal() ? translation.x : translation.y);
        const double maximum = maximumOffsetAlong();
        // Past either end the content follows the finger at half its pace.
        if (offset < 0) {
            offset /= 2;
        } else if (offset > maximum) {
            offset = maximum + (offset - maximum) / 2;
        }
        setOffsetAlong(offset);
        break;
    }
    case GestureState::ended:
    case GestureState::cancelled: {
        // An end without a began seen by this view is ignored.
        if (!dragging_) {
            return;
        }
        dragging_ = false;
        const auto velocity =
            pan.state() == GestureState::ended ? pan.velocityInView(this) : graphics::Point{};
        const double target = settleTarget(horizontal() ? velocity.x : velocity.y);
        const bool willSettle = target != offsetAlong();
        if (auto d = delegate()) {
            d->scrollViewDidEndDragging(*this, willSettle);
        }
        if (willSettle) {
            settle(target);
        }
        break;
    }
    case GestureState::possible:
    case GestureState::failed:
        break;
    }
}

double CollectionView::settleTarget(double velocity) const
{
    const double offset = offsetAlong();
    const double maximum = maximumOffsetAlong();
    const double page = pageLength();
    // Without paging, or with an empty page, the target is the clamped offset, so only an
    // overshoot settles.
    if (!isPagingEnabled() || page <= 0) {
        return std::clamp(offset, 0.0, maximum);
    }
    // For example, page 320 and offset 500 give position 1.5625. A velocity of -400 gives ceil 2
    // (640, then clamped), +400 gives floor 1 (320), and a resting finger gives round 2 (640).
    const double position = offset / page;
    double boundary;
    if (velocity < -restingVelocity) {
        // The finger moved towards the start, carrying the content on towards its end.
        boundary = std::ceil(position);
    } else if (velocity > restingVelocity) {
        boundary = std::floor(position);
    } else {
        boundary = std::round(position);
    }
    return std::clamp(boundary * page, 0.0, maximum);
}

void CollectionView::settle(double target)
{
    auto queue = dispatch::MainQueue::currentShared();
    decelerating_ = true;
    settleFrom_ = offsetAlong();
    settleTo_ = target;
    settleStart_ = queue->now();
    // Raising the generation makes any step scheduled by an earlier settle return without acting.
    const auto generation = ++settleGeneration_;
    std::weak_ptr<CollectionView> weakSelf = std::static_pointer_cast<CollectionView>(shared_from_this());
    queue->asyncAfter(frameInterval, [weakSelf, generation] {
        if (auto self = weakSelf.lock()) {
            self->settleStep(generation);
        }
    });
}

void CollectionView::settleStep(std::uint64_t generation)
{
    if (generation != settleGeneration_ || !decelerating_) {
        return;
    }
    auto queue = dispatch::MainQueue::currentShared();
    // For example, with pagingDuration 0.3 and 0.15 s elapsed, progress 0.5 eases to 1 − 0.125 =
    // 0.875, so settling from 0 to 320 sets 280.
    const double progress = std::min(1.0, (queue->now() - settleStart_) / pagingDuration);
    // The last step lands exactly on the target before the delegate hears the end of deceleration.
    if (progress >= 1) {
        decelerating_ = false;
        setOffsetAlong(settleTo_);
        if (auto d = delegate()) {
            d->scrollViewDidEndDecelerating(*this);
        }
        return;
    }
    // Fast at first, gently onto the boundary.
    const double eased = 1 - std::pow(1 - progress, 3);
    setOffsetAlong(settleFrom_ + (settleTo_ - settleFrom_) * eased);
    std::weak_ptr<CollectionView> weakSelf = std::static_pointer_cast<CollectionView>(shared_from_this());
    queue->asyncAfter(frameInterval, [weakSelf, generation] {
        if (auto self = weakSelf.lock()) {
            self->settleStep(generation);
        }
    });
}

void CollectionView::stopSettling()
{
    // Stopping this way sends no scrollViewDidEndDecelerating.
    ++settleGeneration_;
    decelerating_ = false;
}

} // namespace ui
