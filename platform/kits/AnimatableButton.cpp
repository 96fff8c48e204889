#include "platform/kits/AnimatableButton.h"

namespace kits {

std::shared_ptr<AnimatableButton> AnimatableButton::create(graphics::Rect frame)
{
    return std::make_shared<AnimatableButton>(frame);
}

AnimatableButton::AnimatableButton(graphics::Rect frame) : ui::Button(ui::ButtonType::custom, frame) {}

void AnimatableButton::layoutSubviews()
{
    ui::Button::layoutSubviews();
    animatable_.didLayout(*this);
}

} // namespace kits
