#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

#include <memory>

namespace ui {

class CollectionView;
class CollectionViewCell;

// Hears when items come on screen and leave it, besides the scroll view's own events. An item comes
// on screen as soon as any part of it is visible, and leaves once no part is.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void willDisplay(CollectionView& collectionView, const std::shared_ptr<CollectionViewCell>& cell,
                             const IndexPath& indexPath)
    {
        (void)collectionView;
        (void)cell;
        (void)indexPath;
    }
    virtual void didEndDisplaying(CollectionView& collectionView,
                                  const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& indexPath)
    {
        (void)collectionView;
        (void)cell;
        (void)indexPath;
    }
};

} // namespace ui
