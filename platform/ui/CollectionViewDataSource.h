#pragma once

#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <memory>

namespace ui {

class CollectionView;
class CollectionViewCell;

// What a collection view shows: how many items, and a configured cell for each (dequeued from the
// collection view's pool with `dequeueReusableCell`).
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual std::int64_t numberOfItemsInSection(CollectionView& collectionView, std::int64_t section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& collectionView,
                                                              const IndexPath& indexPath) = 0;
};

} // namespace ui
