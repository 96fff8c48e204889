#include "platform/ui/Animator.h"

namespace ui {

void Animator::propertyWillChange(View&, AnimatedProperty, AnimatableValue, AnimatableValue) {}

} // namespace ui
