#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

// One item of a collection view. Cells are made from the prototypes of an interface description and
// reused: a cell whose item left the screen waits in its collection view's pool until `dequeue` hands
// it out for another item.
class CollectionViewCell : public View {
public:
    static std::shared_ptr<CollectionViewCell> create(graphics::Rect frame = {});
    explicit CollectionViewCell(graphics::Rect frame = {});
    std::string className() const override { return "CollectionViewCell"; }

    // The identifier of the prototype the cell was made from; empty for a cell made in code.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // Runs when the pool hands the cell out again, before the data source configures it.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    std::string reuseIdentifier_;
};

} // namespace ui
