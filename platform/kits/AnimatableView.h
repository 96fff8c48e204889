#pragma once

#include "platform/kits/Animatable.h"
#include "platform/ui/View.h"

namespace kits {

// A plain view with the kit's animation, fill colour and mask.
class AnimatableView : public ui::View {
public:
    static std::shared_ptr<AnimatableView> create(graphics::Rect frame = {});
    using ui::View::View;
    std::string className() const override { return "AnimatableView"; }

    Animatable& animatable() { return animatable_; }
    void setFillColor(graphics::Color color) { setBackgroundColor(color); }
    void animate(std::function<void()> completion = {}) { animatable_.run(*this, std::move(completion)); }

protected:
    void layoutSubviews() override;

private:
    Animatable animatable_;
};

} // namespace kits
