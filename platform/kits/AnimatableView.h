#pragma once

#include "platform/kits/AnimatableBase.h"
#include "platform/ui/View.h"

namespace kits {

// A plain view with the kit's animation, fill colour and mask.
class AnimatableView : public AnimatableBase<ui::View> {
public:
    static std::shared_ptr<AnimatableView> create(graphics::Rect frame = {});
    using AnimatableBase::AnimatableBase;
    std::string className() const override { return "AnimatableView"; }
};

} // namespace kits
