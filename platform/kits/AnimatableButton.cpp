/*
 * Makes the kit's animatable button as a custom platform button, owned by a shared_ptr so the
 * keyframe chains can hold weak references to it.
 */
#include "platform/kits/AnimatableButton.h"

namespace kits {

std::shared_ptr<AnimatableButton> AnimatableButton::create(graphics::Rect frame)
{
    return std::make_shared<AnimatableButton>(frame);
}

AnimatableButton::AnimatableButton(graphics::Rect frame) : AnimatableBase(ui::ButtonType::custom, frame) {}

} // namespace kits
