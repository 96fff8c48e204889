#pragma once

#include "platform/graphics/Color.h"
#include "platform/kits/Animatable.h"

#include <functional>
#include <utility>

namespace kits {

// The kit's animation, fill colour and mask on top of a view class; the kit's views derive from it.
template <typename Base> class AnimatableBase : public Base {
public:
    using Base::Base;

    Animatable& animatable() { return animatable_; }
    void setFillColor(graphics::Color color) { this->setBackgroundColor(color); }
    void animate(std::function<void()> completion = {}) { animatable_.run(*this, std::move(completion)); }

protected:
    void layoutSubviews() override
    {
        Base::layoutSubviews();
        animatable_.didLayout(*this);
    }

private:
    Animatable animatable_;
};

} // namespace kits
