#include "platform/kits/AnimatableView.h"

namespace kits {

std::shared_ptr<AnimatableView> AnimatableView::create(graphics::Rect frame)
{
    return std::make_shared<AnimatableView>(frame);
}

void AnimatableView::layoutSubviews()
{
    ui::View::layoutSubviews();
    animatable_.didLayout(*this);
}

} // namespace kits
