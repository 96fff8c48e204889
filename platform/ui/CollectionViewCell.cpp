/*
 * Constructs collection view cells; create returns one already held by a shared_ptr.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

std::shared_ptr<CollectionViewCell> CollectionViewCell::create(graphics::Rect frame)
{
    return std::make_shared<CollectionViewCell>(frame);
}

CollectionViewCell::CollectionViewCell(graphics::Rect frame) : View(frame) {}

} // namespace ui
