#pragma once

#include "platform/kits/AnimatableBase.h"
#include "platform/ui/Button.h"

namespace kits {

// A button with the kit's animation, fill colour and mask; images keep their own colours unless they
// are templates, as the kit's buttons are custom buttons.
class AnimatableButton : public AnimatableBase<ui::Button> {
public:
    static std::shared_ptr<AnimatableButton> create(graphics::Rect frame = {});
    explicit AnimatableButton(graphics::Rect frame = {});
    std::string className() const override { return "AnimatableButton"; }
};

} // namespace kits
