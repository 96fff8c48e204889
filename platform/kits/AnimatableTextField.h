#pragma once

#include "platform/kits/AnimatableBase.h"
#include "platform/ui/TextField.h"

namespace kits {

// A text field with the kit's animation, fill colour and mask.
class AnimatableTextField : public AnimatableBase<ui::TextField> {
public:
    static std::shared_ptr<AnimatableTextField> create(graphics::Rect frame = {});
    using AnimatableBase::AnimatableBase;
    std::string className() const override { return "AnimatableTextField"; }
};

} // namespace kits
