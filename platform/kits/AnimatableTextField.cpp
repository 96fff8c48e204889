/*
 * Builds an AnimatableTextField with the given frame, owned by a shared pointer.
 */
#include "platform/kits/AnimatableTextField.h"

namespace kits {

std::shared_ptr<AnimatableTextField> AnimatableTextField::create(graphics::Rect frame)
{
    return std::make_shared<AnimatableTextField>(frame);
}

} // namespace kits
