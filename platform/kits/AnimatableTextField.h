#pragma once

#include "platform/kits/Animatable.h"
#include "platform/ui/TextField.h"

namespace kits {

// A text field with the kit's animation, fill colour and mask.
class AnimatableTextField : public ui::TextField {
public:
    static std::shared_ptr<AnimatableTextField> create(graphics::Rect frame = {});
    using ui::TextField::TextField;
    std::string className() const override { return "AnimatableTextField"; }

    Animatable& animatable() { return animatable_; }
    void setFillColor(graphics::Color color) { setBackgroundColor(color); }
    void animate(std::function<void()> completion = {}) { animatable_.run(*this, std::move(completion)); }

protected:
    void layoutSubviews() override;

private:
    Animatable animatable_;
};

} // namespace kits
