#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <cstdint>

namespace ui {

// A delegate that sizes the items of a flow layout and spaces its lines; the defaults take the
// layout's own values.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual graphics::Size sizeForItemAt(CollectionView& collectionView, CollectionViewFlowLayout& layout,
                                         const IndexPath& indexPath)
    {
        (void)collectionView;
        (void)indexPath;
        return layout.itemSize();
    }
    virtual double minimumLineSpacingForSectionAt(CollectionView& collectionView,
                                                  CollectionViewFlowLayout& layout, std::int64_t section)
    {
        (void)collectionView;
        (void)section;
        return layout.minimumLineSpacing();
    }
};

} // namespace ui
