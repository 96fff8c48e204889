/*
 * Registers the platform's view and controller classes with a ClassRegistry. Each description key
 * is bound to a plain setter, to one of the name tables below through enumProperty, or to a custom
 * decoder that turns JSON into a std::function applied to the new object. Custom decoders read and
 * check the JSON when they run, so any error comes out then, and the returned function only
 * applies values that are already decoded. Button and TextField pass "Control" as their second
 * argument, and Control is registered earlier in registerViews. registerPlatformClasses registers
 * all views first and then the controllers.
 */
#include "platform/ui/PlatformClasses.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace ui {

using foundation::Result;

namespace {

// The left column is the exact, case-sensitive spelling a description must use. When a name does
// not match, decodeEnumeration's error lists every name in this order. "left", "right" and
// "center" also appear in textAlignments, but each table maps to its own enum type.
const std::vector<std::pair<std::string, graphics::ContentMode>> contentModes = {
    {"scaleToFill", graphics::ContentMode::scaleToFill},
    {"scaleAspectFit", graphics::ContentMode::scaleAspectFit},
    {"scaleAspectFill", graphics::ContentMode::scaleAspectFill},
    {"redraw", graphics::ContentMode::redraw},
    {"center", graphics::ContentMode::center},
    {"top", graphics::ContentMode::top},
    {"bottom", graphics::ContentMode::bottom},
    {"left", graphics::ContentMode::left},
    {"right", graphics::ContentMode::right},
    {"topLeft", graphics::ContentMode::topLeft},
    {"topRight", graphics::ContentMode::topRight},
    {"bottomLeft", graphics::ContentMode::bottomLeft},
    {"bottomRight", graphics::ContentMode::bottomRight},
};

// Shared by Label, TextField and TextView, so one spelling works for all three.
const std::vector<std::pair<std::string, graphics::TextAlignment>> textAlignments = {
    {"left", graphics::TextAlignment::left},
    {"center", graphics::TextAlignment::center},
    {"right", graphics::TextAlignment::right},
    {"natural", graphics::TextAlignment::natural},
};

const std::vector<std::pair<std::string, graphics::LineBreakMode>> lineBreakModes = {
    {"byWordWrapping", graphics::LineBreakMode::byWordWrapping},
    {"byCharWrapping", graphics::LineBreakMode::byCharWrapping},
    {"byClipping", graphics::LineBreakMode::byClipping},
    {"byTruncatingHead", graphics::LineBreakMode::byTruncatingHead},
    {"byTruncatingTail", graphics::LineBreakMode::byTruncatingTail},
    {"byTruncatingMiddle", graphics::LineBreakMode::byTruncatingMiddle},
};

// Keys allowed in a per-state object for decodeStates. Any other key fails the whole property.
const std::vector<std::pair<std::string, ControlState>> controlStates = {
    {"normal", ControlState::normal},
    {"highlighted", ControlState::highlighted},
    {"disabled", ControlState::disabled},
    {"selected", ControlState::selected},
};

// registerViews adds one Control event for each entry, so a new entry here is all it takes to make
// a new event name usable.
const std::vector<std::pair<std::string, ControlEvent>> controlEvents = {
    {"touchDown", ControlEvent::touchDown},
    {"touchUpInside", ControlEvent::touchUpInside},
    {"touchUpOutside", ControlEvent::touchUpOutside},
    {"touchCancel", ControlEvent::touchCancel},
    {"valueChanged", ControlEvent::valueChanged},
    {"editingDidBegin", ControlEvent::editingDidBegin},
    {"editingChanged", ControlEvent::editingChanged},
    {"editingDidEnd", ControlEvent::editingDidEnd},
    {"editingDidEndOnExit", ControlEvent::editingDidEndOnExit},
};

// decodeAutoresizingMask ORs these bits together, so the order of names in a list does not change
// the result.
const std::vector<std::pair<std::string, AutoresizingMask>> autoresizingFlags = {
    {"flexibleLeftMargin", autoresizingFlexibleLeftMargin},
    {"flexibleWidth", autoresizingFlexibleWidth},
    {"flexibleRightMargin", autoresizingFlexibleRightMargin},
    {"flexibleTopMargin", autoresizingFlexibleTopMargin},
    {"flexibleHeight", autoresizingFlexibleHeight},
    {"flexibleBottomMargin", autoresizingFlexibleBottomMargin},
};

// A list of flag names, e.g. ["flexibleLeftMargin", "flexibleBottomMargin"].
Result<std::function<void(View&)>> decodeAutoresizingMask(const Json& json, const PropertyContext&)
{
    // Even a single flag must be wrapped in a list. A bare "flexibleWidth" is rejected here.
    if (!json.is_array()) {
        return Result<std::function<void(View&)>>::failure("expected a list of flags, got " +
                                                           describeJson(json));
    }
    // An empty list leaves the mask at 0, so [] still calls setAutoresizingMask, with no flags
    // set.
    AutoresizingMask mask = 0;
    for (const Json& item : json) {
        // The first unknown name stops decoding. Its error lists every accepted flag name.
        auto flag = decodeEnumeration(item, autoresizingFlags);
        if (!flag) {
            return flag.error();
        }
        // OR makes repeats harmless: ["flexibleWidth", "flexibleWidth"] gives the same mask as
        // ["flexibleWidth"].
        mask |= *flag;
    }
    // The finished mask is captured by value, so the setter gets exactly what was decoded,
    // whenever the function runs.
    return std::function<void(View&)>([mask](View& view) { view.setAutoresizingMask(mask); });
}

// A per-state value of a button: a plain value means the normal state, an object maps state names to
// values, e.g. {"normal": "save.png", "highlighted": "saveDown.png"}.
template <typename V>
Result<std::vector<std::pair<ControlState, V>>> decodeStates(const Json& json, const PropertyContext& context)
{
    std::vector<std::pair<ControlState, V>> values;
    // Every non-object is decoded as one value for the normal state, null included. For an
    // optional V, null therefore means "no value" in the normal state.
    if (!json.is_object()) {
        auto value = PropertyDecoder<V>::decode(json, context);
        if (!value) {
            return value.error();
        }
        values.emplace_back(ControlState::normal, std::move(*value));
        return values;
    }
    // Json is ordered_json, so pairs keep the order they are written in, and setters are later
    // applied in that order.
    for (const auto& item : json.items()) {
        // The key is wrapped in a Json so that decodeEnumeration and its error listing can be
        // reused for state names.
        auto state = decodeEnumeration(Json(item.key()), controlStates);
        if (!state) {
            // The error is prefixed with the state name, e.g. state "pressed": expected one of
            // normal, highlighted, disabled, selected, …
            return Result<std::vector<std::pair<ControlState, V>>>::failure("state \"" + item.key() +
                                                                            "\": " + state.error().message);
        }
        auto value = PropertyDecoder<V>::decode(item.value(), context);
        if (!value) {
            return Result<std::vector<std::pair<ControlState, V>>>::failure("state \"" + item.key() +
                                                                            "\": " + value.error().message);
        }
        // An empty object {} adds no pairs, so applying the property then calls no setter at all.
        values.emplace_back(*state, std::move(*value));
    }
    return values;
}

// setter is a Button member function pointer taking (value, state). The result is a decoder with
// the shape customProperty expects.
template <typename V, typename Setter> auto perState(Setter setter)
{
    return
        [setter](const Json& json, const PropertyContext& context) -> Result<std::function<void(Button&)>> {
            auto values = decodeStates<V>(json, context);
            if (!values) {
                return values.error();
            }
            // The decoded pairs move into the closure. Each time it is applied it calls the setter
            // once per pair, e.g. twice for {"normal": "a.png", "highlighted": "b.png"}.
            return std::function<void(Button&)>([setter, values = std::move(*values)](Button& button) {
                for (const auto& [state, value] : values) {
                    (button.*setter)(value, state);
                }
            });
        };
}

void registerViews(ClassRegistry& registry)
{
    // View is registered with "" as its second argument. Control, Button and TextField name their
    // parent explicitly, and the other classes here pass no second argument.
    registry.addView<View>("View", "")
        .property("frame", &View::setFrame)
        .property("alpha", &View::setAlpha)
        .property("hidden", &View::setHidden)
        .property("backgroundColor", &View::setBackgroundColor)
        .property("tintColor", &View::setTintColor)
        .enumProperty("contentMode", &View::setContentMode, contentModes)
        .property("clipsToBounds", &View::setClipsToBounds)
        .property("cornerRadius", &View::setCornerRadius)
        .property("borderWidth", &View::setBorderWidth)
        .property("borderColor", &View::setBorderColor)
        .property("shadowColor", &View::setShadowColor)
        .property("shadowOffset", &View::setShadowOffset)
        .property("shadowRadius", &View::setShadowRadius)
        .property("shadowOpacity", &View::setShadowOpacity)
        .property("userInteractionEnabled", &View::setUserInteractionEnabled)
        .property("identifier", &View::setIdentifier)
        .property("translatesAutoresizingMaskIntoConstraints",
                  &View::setTranslatesAutoresizingMaskIntoConstraints)
        .customProperty("autoresizingMask", decodeAutoresizingMask);

    // The builder is kept in a variable so the loop below can attach events to the same
    // registration.
    auto control = registry.addView<Control>("Control")
                       .property("enabled", &Control::setEnabled)
                       .property("selected", &Control::setSelected)
                       .property("highlighted", &Control::setHighlighted);
    for (const auto& [name, event] : controlEvents) {
        // For each event name the registry gets a hook that takes the control and a fire callback.
        // The hook subscribes fire to that one ControlEvent.
        control.event(name, [event](Control& sender, std::function<void()> fire) {
            // fire is moved into the target closure, so it lives as long as the control keeps the
            // target. It runs each time the control sends the event.
            sender.addTarget([fire = std::move(fire)](Control&) { fire(); }, event);
        });
    }

    // Per-state values go through perState. title and titleColor use optional types, so null
    // clears a state's value. titleFont is a single value for all states.
    registry.addView<Button>("Button", "Control")
        .customProperty("image", perState<graphics::ImagePtr>(&Button::setImage))
        .customProperty("title", perState<std::optional<std::string>>(&Button::setTitle))
        .customProperty("titleColor", perState<std::optional<graphics::Color>>(&Button::setTitleColor))
        .property("titleFont", &Button::setTitleFont);
    // Images in their own colours, titles untinted.
    registry.addView<Button>("CustomButton", "Button", [] { return Button::create(ButtonType::custom); });

    // Label is the only class that takes lineBreakMode, and it also has numberOfLines.
    registry.addView<Label>("Label")
        .property("text", &Label::setText)
        .property("font", &Label::setFont)
        .property("textColor", &Label::setTextColor)
        .enumProperty("textAlignment", &Label::setTextAlignment, textAlignments)
        .property("numberOfLines", &Label::setNumberOfLines)
        .enumProperty("lineBreakMode", &Label::setLineBreakMode, lineBreakModes);

    // The image name goes through the ImagePtr decoder, where "" gives the empty image.
    registry.addView<ImageView>("ImageView").property("image", &ImageView::setImage);

    // The borderStyle table is written inline because only TextField uses it. The delegate is a
    // connection rather than a value property.
    registry.addView<TextField>("TextField", "Control")
        .property("text", &TextField::setText)
        .property("placeholder", &TextField::setPlaceholder)
        .property("font", &TextField::setFont)
        .property("textColor", &TextField::setTextColor)
        .enumProperty("textAlignment", &TextField::setTextAlignment, textAlignments)
        .enumProperty("borderStyle", &TextField::setBorderStyle,
                      {{"none", TextBorderStyle::none},
                       {"line", TextBorderStyle::line},
                       {"bezel", TextBorderStyle::bezel},
                       {"roundedRect", TextBorderStyle::roundedRect}})
        .connection<TextFieldDelegate>("delegate", &TextField::setDelegate);

    // TextView has no borderStyle or placeholder, only editable in addition to the text
    // properties.
    registry.addView<TextView>("TextView")
        .property("text", &TextView::setText)
        .property("font", &TextView::setFont)
        .property("textColor", &TextView::setTextColor)
        .enumProperty("textAlignment", &TextView::setTextAlignment, textAlignments)
        .property("editable", &TextView::setEditable)
        .connection<TextViewDelegate>("delegate", &TextView::setDelegate);

    // A custom decoder handles animating because the boolean picks one of two calls rather than
    // feeding a setter.
    registry.addView<ActivityIndicator>("ActivityIndicator")
        .enumProperty("style", &ActivityIndicator::setStyle,
                      {{"medium", ActivityIndicatorStyle::medium}, {"large", ActivityIndicatorStyle::large}})
        .property("color", &ActivityIndicator::setColor)
        .property("hidesWhenStopped", &ActivityIndicator::setHidesWhenStopped)
        .customProperty("animating",
                        [](const Json& json, const PropertyContext& context)
                            -> Result<std::function<void(ActivityIndicator&)>> {
                            // The bool is decoded and checked here, before any indicator is
                            // touched.
                            auto animating = PropertyDecoder<bool>::decode(json, context);
                            if (!animating) {
                                return animating.error();
                            }
                            return std::function<void(ActivityIndicator&)>(
                                [on = *animating](ActivityIndicator& indicator) {
                                    // true calls startAnimating and false calls stopAnimating.
                                    // Applying it again repeats the same call.
                                    on ? indicator.startAnimating() : indicator.stopAnimating();
                                });
                        });

    // Besides values, CollectionView takes data source and delegate connections and prototypes,
    // which are handed to registerPrototype.
    registry.addView<CollectionView>("CollectionView")
        .enumProperty("scrollDirection", &CollectionView::setScrollDirection,
                      {{"vertical", ScrollDirection::vertical}, {"horizontal", ScrollDirection::horizontal}})
        .property("pagingEnabled", &CollectionView::setPagingEnabled)
        .property("scrollEnabled", &CollectionView::setScrollEnabled)
        .property("itemSize", &CollectionView::setItemSize)
        .property("minimumLineSpacing", &CollectionView::setMinimumLineSpacing)
        .property("minimumInteritemSpacing", &CollectionView::setMinimumInteritemSpacing)
        .connection<CollectionViewDataSource>("dataSource", &CollectionView::setDataSource)
        .connection<CollectionViewDelegate>("delegate", &CollectionView::setDelegate)
        .prototypes(&CollectionView::registerPrototype);
    // CollectionViewCell adds no properties of its own.
    registry.addView<CollectionViewCell>("CollectionViewCell");

    // backgroundImage needs a custom decoder because its setter takes a second BarMetrics
    // argument. shadowImage uses the plain property helper.
    registry.addView<NavigationBar>("NavigationBar")
        .property("translucent", &NavigationBar::setTranslucent)
        .property("shadowImage", &NavigationBar::setShadowImage)
        .customProperty("backgroundImage",
                        [](const Json& json,
                           const PropertyContext& context) -> Result<std::function<void(NavigationBar&)>> {
                            // "" decodes to the empty image. Any other name needs the context's
                            // imageNamed.
                            auto image = PropertyDecoder<graphics::ImagePtr>::decode(json, context);
                            if (!image) {
                                return image.error();
                            }
                            return std::function<void(NavigationBar&)>([image = *image](NavigationBar& bar) {
                                // Always passes BarMetrics::defaultMetrics, so a description can
                                // set the background for default metrics only.
                                bar.setBackgroundImage(image, BarMetrics::defaultMetrics);
                            });
                        });
}

void registerControllers(ClassRegistry& registry)
{
    // ViewController passes "" as its second argument, in the same way View does.
    registry.addController<ViewController>("ViewController", "")
        .property("title", &ViewController::setTitle)
        .enumProperty("modalPresentationStyle", &ViewController::setModalPresentationStyle,
                      {{"fullScreen", ModalPresentationStyle::fullScreen},
                       {"overFullScreen", ModalPresentationStyle::overFullScreen}});

    // The hidden flag is decoded once and captured, and setNavigationBarHidden is called with just
    // that value when the function is applied.
    registry.addController<NavigationController>("NavigationController")
        .customProperty("navigationBarHidden",
                        [](const Json& json, const PropertyContext& context)
                            -> Result<std::function<void(NavigationController&)>> {
                            auto hidden = PropertyDecoder<bool>::decode(json, context);
                            if (!hidden) {
                                return hidden.error();
                            }
                            return std::function<void(NavigationController&)>(
                                [hidden = *hidden](NavigationController& navigation) {
                                    navigation.setNavigationBarHidden(hidden);
                                });
                        });
}

} // namespace

// Views are registered before controllers. Within registerViews, Control comes before the classes
// that name it.
void registerPlatformClasses(ClassRegistry& registry)
{
    registerViews(registry);
    registerControllers(registry);
}

} // namespace ui
