#pragma once

#include "platform/kits/Animatable.h"
#include "platform/ui/Button.h"

namespace kits {

// A button with the kit's animation, fill colour and mask; images keep their own colours unless they
// are templates, as the kit's buttons are custom buttons.
class AnimatableButton : public ui::Button {
public:
    static std::shared_ptr<AnimatableButton> create(graphics::Rect frame = {});
    explicit AnimatableButton(graphics::Rect frame = {});
    std::string className() const override { return "AnimatableButton"; }

    Animatable& animatable() { return animatable_; }
    void setFillColor(graphics::Color color) { setBackgroundColor(color); }
    void animate(std::function<void()> completion = {}) { animatable_.run(*this, std::move(completion)); }

protected:
    void layoutSubviews() override;

private:
    Animatable animatable_;
};

} // namespace kits
