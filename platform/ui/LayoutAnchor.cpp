/*
 * Gives layout attributes printable names and builds equality constraints from anchors, each with
 * multiplier 1 and none of them activated.
 */
#include "platform/ui/LayoutAnchor.h"

#include "platform/ui/Constraint.h"

namespace ui {

std::string_view layoutAttributeName(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::left:
        return "left";
    case LayoutAttribute::right:
        return "right";
    case LayoutAttribute::top:
        return "top";
    case LayoutAttribute::bottom:
        return "bottom";
    case LayoutAttribute::leading:
        return "leading";
    case LayoutAttribute::trailing:
        return "trailing";
    case LayoutAttribute::width:
        return "width";
    case LayoutAttribute::height:
        return "height";
    case LayoutAttribute::centerX:
        return "centerX";
    case LayoutAttribute::centerY:
        return "centerY";
    case LayoutAttribute::none:
        return "none";
    }
    // Reached only for a value outside the listed enumerators, since each of them has a case.
    return "?";
}

std::shared_ptr<Constraint> LayoutAnchor::equalTo(const LayoutAnchor& other, double constant) const
{
    // A multiplier of 1 makes this a pure offset: this = other + constant.
    return Constraint::create(view_, attribute_, other.view_, other.attribute_, 1.0, constant);
}

LayoutXAxisAnchor::LayoutXAxisAnchor(std::weak_ptr<View> view, LayoutAttribute attribute)
    : LayoutAnchor(std::move(view), attribute)
{
}

LayoutYAxisAnchor::LayoutYAxisAnchor(std::weak_ptr<View> view, LayoutAttribute attribute)
    : LayoutAnchor(std::move(view), attribute)
{
}

LayoutDimension::LayoutDimension(std::weak_ptr<View> view, LayoutAttribute attribute)
    : LayoutAnchor(std::move(view), attribute)
{
}

std::shared_ptr<Constraint> LayoutDimension::constraintEqualToConstant(double constant) const
{
    // An empty second item with the attribute none makes the constraint relate the dimension to
    // the constant alone.
    return Constraint::create(view(), attribute(), {}, LayoutAttribute::none, 1.0, constant);
}

} // namespace ui
