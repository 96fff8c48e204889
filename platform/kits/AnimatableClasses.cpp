/*
 * Registers three view classes, each under a parent class name, and gives each the same set of
 * properties. Property values arrive as JSON. The custom properties decode a value into a closure
 * that, when applied to a view, calls the matching setter on the view's `animatable()` object
 * instead of on the view itself. `fillColor` is bound directly to the view's own `setFillColor`.
 */
#include "platform/kits/AnimatableClasses.h"

#include "platform/kits/AnimatableButton.h"
#include "platform/kits/AnimatableTextField.h"
#include "platform/kits/AnimatableView.h"
#include "platform/ui/ClassRegistry.h"

namespace kits {

namespace {

// Decodes with the PropertyDecoder for V with const and reference removed, so a setter taking
// `const T&` decodes a plain T. A failed decode returns the error in place of a closure. The
// decoded value is captured by value, so every later application of the closure sets the same
// value.
template <typename C, typename V> auto animatableSetter(void (Animatable::*setter)(V))
{
    return [setter](const ui::Json& json,
                    const ui::PropertyContext& context) -> foundation::Result<std::function<void(C&)>> {
        auto value = ui::PropertyDecoder<std::remove_cvref_t<V>>::decode(json, context);
        if (!value) {
            return value.error();
        }
        return std::function<void(C&)>([setter, v = *value](C& view) { (view.animatable().*setter)(v); });
    };
}

// Works like animatableSetter, but matches the JSON against the given name-to-value pairs and
// ignores the property context.
template <typename C, typename E>
auto animatableEnum(void (Animatable::*setter)(E), std::vector<std::pair<std::string, E>> names)
{
    return
        [setter, names = std::move(names)](
            const ui::Json& json, const ui::PropertyContext&) -> foundation::Result<std::function<void(C&)>> {
            auto value = ui::decodeEnumeration(json, names);
            if (!value) {
                return value.error();
            }
            return std::function<void(C&)>([setter, v = *value](C& view) { (view.animatable().*setter)(v); });
        };
}

template <typename C> void addAnimatableProperties(ui::ClassBuilder<C> builder)
{
    builder
        .customProperty("animationType",
                        animatableEnum<C>(&Animatable::setAnimationType, animationTypeNames()))
        .customProperty("autoRun", animatableSetter<C>(&Animatable::setAutoRun))
        .customProperty("duration", animatableSetter<C>(&Animatable::setDuration))
        .customProperty("delay", animatableSetter<C>(&Animatable::setDelay))
        .customProperty("force", animatableSetter<C>(&Animatable::setForce))
        .customProperty("maskType",
                        animatableEnum<C>(&Animatable::setMaskType,
                                          {{"none", MaskType::none}, {"circle", MaskType::circle}}))
        .property("fillColor", &C::setFillColor);
}

} // namespace

// The second argument is the parent class each registered name builds on.
void registerAnimatableClasses(ui::ClassRegistry& registry)
{
    addAnimatableProperties(registry.addView<AnimatableView>("AnimatableView", "View"));
    addAnimatableProperties(registry.addView<AnimatableButton>("AnimatableButton", "Button"));
    addAnimatableProperties(registry.addView<AnimatableTextField>("AnimatableTextField", "TextField"));
}

} // namespace kits
