#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace ui {

class CollectionView;

enum class ScrollDirection { vertical, horizontal };

/*
 * Places the items of one section in lines, in item order. Lines run across the scroll direction:
 * with horizontal scrolling a line is a column filled from the top, and the next column starts
 * `minimumLineSpacing` further along. Items in one line are `minimumInteritemSpacing` apart; an item
 * that does not fit across the rest of the line starts the next one. Sizes and line spacing come from
 * the collection view's delegate when it is a CollectionViewDelegateFlowLayout, else from here.
 */
class CollectionViewFlowLayout {
public:
    struct Placement {
        std::vector<graphics::Rect> frames; // by item
        graphics::Size contentSize;
    };

    ScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(ScrollDirection direction) { scrollDirection_ = direction; }
    graphics::Size itemSize() const { return itemSize_; }
    void setItemSize(graphics::Size size) { itemSize_ = size; }
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double spacing) { minimumLineSpacing_ = spacing; }
    double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { minimumInteritemSpacing_ = spacing; }

    // The frames of `count` items in a collection view whose bounds have `visibleSize`.
    Placement place(CollectionView& collectionView, std::int64_t count, graphics::Size visibleSize);

private:
    ScrollDirection scrollDirection_ = ScrollDirection::vertical;
    graphics::Size itemSize_{50, 50};
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
};

} // namespace ui
