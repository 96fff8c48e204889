/*
 * Builds an AnimatableView with the given frame, owned by a shared pointer.
 */
#include "platform/kits/AnimatableView.h"

namespace kits {

std::shared_ptr<AnimatableView> AnimatableView::create(graphics::Rect frame)
{
    return std::make_shared<AnimatableView>(frame);
}

} // namespace kits
