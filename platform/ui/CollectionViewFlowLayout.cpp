/*
 * Computes the frame of each item and the content size for a flow layout in one pass over the
 * items. Items fill a line across the scroll direction until the next one would pass the visible
 * extent across it; the next line then starts past the thickest item of that line plus the line
 * spacing.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <algorithm>

namespace ui {

CollectionViewFlowLayout::Placement CollectionViewFlowLayout::place(CollectionView& collectionView,
                                                                    std::int64_t count,
                                                                    graphics::Size visibleSize)
{
    const bool horizontal = scrollDirection_ == ScrollDirection::horizontal;
    // Along the scroll direction and across it.
    const auto along = [horizontal](graphics::Size s) { return horizontal ? s.width : s.height; };
    const auto across = [horizontal](graphics::Size s) { return horizontal ? s.height : s.width; };

    // Any delegate that is not a CollectionViewDelegateFlowLayout yields null here, and the
    // layout's own fields are used instead.
    auto sizing = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(collectionView.delegate());
    Placement placement;
    // Zero or a negative count gives no frames and a length of zero along the scroll direction,
    // keeping the visible extent across it.
    if (count <= 0) {
        placement.contentSize =
            horizontal ? graphics::Size{0, visibleSize.height} : graphics::Size{visibleSize.width, 0};
        return placement;
    }
    // A negative line spacing is taken as zero.
    const double lineSpacing = std::max(
        0.0, sizing ? sizing->minimumLineSpacingForSectionAt(collectionView, *this, 0) : minimumLineSpacing_);
    const double room = across(visibleSize);

    placement.frames.reserve(static_cast<std::size_t>(count));
    double lineStart = 0;
    double lineThickness = 0;
    double position = 0; // across, where the next item of the line goes
    bool lineEmpty = true;
    for (std::int64_t item = 0; item < count; ++item) {
        graphics::Size size =
            sizing ? sizing->sizeForItemAt(collectionView, *this, IndexPath::forItem(item)) : itemSize_;
        // Negative widths or heights become zero.
        size = {std::max(0.0, size.width), std::max(0.0, size.height)};
        if (!lineEmpty && position + minimumInteritemSpacing_ + across(size) > room) {
            lineStart += lineThickness + lineSpacing;
            lineThickness = 0;
            position = 0;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            position += minimumInteritemSpacing_;
        }
        placement.frames.push_back(horizontal ? graphics::Rect{lineStart, position, size.width, size.height}
                                              : graphics::Rect{position, lineStart, size.width, size.height});
        position += across(size);
        lineThickness = std::max(lineThickness, along(size));
        lineEmpty = false;
    }
    // The content ends at the last line, with no spacing after it.
    const double length = lineStart + lineThickness;
    placement.contentSize =
        horizontal ? graphics::Size{length, visibleSize.height} : graphics::Size{visibleSize.width, length};
    return placement;
}

} // namespace ui
