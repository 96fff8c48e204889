#include "platform/kits/AnimatableTextField.h"

namespace kits {

std::shared_ptr<AnimatableTextField> AnimatableTextField::create(graphics::Rect frame)
{
    return std::make_shared<AnimatableTextField>(frame);
}

void AnimatableTextField::layoutSubviews()
{
    ui::TextField::layoutSubviews();
    animatable_.didLayout(*this);
}

} // namespace kits
