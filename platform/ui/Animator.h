#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <variant>

namespace ui {

class View;

enum class AnimatedProperty { frame, alpha, backgroundColor };
using AnimatableValue = std::variant<graphics::Rect, double, graphics::Color>;

class Animator {
public:
    // Views call this before they store a new model value of an animatable property.
    static void propertyWillChange(View& view, AnimatedProperty property, AnimatableValue from, AnimatableValue to);
};

} // namespace ui
