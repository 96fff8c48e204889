/*
 * Provides stateless layout helpers that switch a view's autoresizing translation off and pin it
 * with constraints that are activated at once. The argument-struct form of anchor passes through
 * to the positional form. The visual-format helper parses a format against the views named by
 * position, checks that every view involved lies inside the target view, and only then adds the
 * constraints.
 */
#include "core/LayoutHelpers.h"

#include "platform/ui/VisualFormat.h"

#include <map>

LayoutConstraints anchor(ui::View& view, std::optional<ui::LayoutYAxisAnchor> top,
                         std::optional<ui::LayoutXAxisAnchor> left,
                         std::optional<ui::LayoutYAxisAnchor> bottom,
                         std::optional<ui::LayoutXAxisAnchor> right, double paddingTop, double paddingLeft,
                         double paddingBottom, double paddingRight, double width, double height)
{
    // Translation is switched off before any constraint exists, so the autoresizing mask adds no
    // conflicting constraints.
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraints constraints;
    if (top) {
        constraints.push_back(view.topAnchor().constraintEqualToAnchor(*top, paddingTop));
    }
    if (left) {
        constraints.push_back(view.leftAnchor().constraintEqualToAnchor(*left, paddingLeft));
    }
    if (bottom) {
        // The padding is negated so that it moves inward. With a paddingBottom of 8, the view's
        // bottom sits 8 above the anchor.
        constraints.push_back(view.bottomAnchor().constraintEqualToAnchor(*bottom, -paddingBottom));
    }
    if (right) {
        constraints.push_back(view.rightAnchor().constraintEqualToAnchor(*right, -paddingRight));
    }
    // Strict comparisons: zero, negative and NaN sizes make no constraint.
    if (width > 0) {
        constraints.push_back(view.widthAnchor().constraintEqualToConstant(width));
    }
    if (height > 0) {
        constraints.push_back(view.heightAnchor().constraintEqualToConstant(height));
    }
    // Activation starts only after every constraint has been made, and it follows creation order.
    for (const auto& constraint : constraints) {
        constraint->setActive(true);
    }
    return constraints;
}

void anchor(ui::View& view, const AnchorArguments& a)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The returned constraints are dropped here.
    anchor(view, a.top, a.left, a.bottom, a.right, a.paddingTop, a.paddingLeft, a.paddingBottom,
           a.paddingRight, a.width, a.height);
}

void centerXInSuperview(ui::View& view, double constant)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // Without a superview, no constraint is made.
    if (auto superview = view.superview()) {
        view.centerXAnchor().constraintEqualToAnchor(superview->centerXAnchor(), constant)->setActive(true);
    }
}

void centerYInSuperview(ui::View& view, double constant)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (auto superview = view.superview()) {
        view.centerYAnchor().constraintEqualToAnchor(superview->centerYAnchor(), constant)->setActive(true);
    }
}

void centerInSuperview(ui::View& view)
{
    // These are two independent constraints, each with a constant of 0.
    centerXInSuperview(view, 0);
    centerYInSuperview(view, 0);
}

void fillSuperview(ui::View& view)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    auto superview = view.superview();
    if (!superview) {
        return;
    }
    // No constants are used, so the view's edges equal the superview's edges exactly.
    view.leftAnchor().constraintEqualToAnchor(superview->leftAnchor())->setActive(true);
    view.rightAnchor().constraintEqualToAnchor(superview->rightAnchor())->setActive(true);
    view.topAnchor().constraintEqualToAnchor(superview->topAnchor())->setActive(true);
    view.bottomAnchor().constraintEqualToAnchor(superview->bottomAnchor())->setActive(true);
}

foundation::Status addConstraintsWithFormat(ui::View& view, const std::string& format,
                                            const std::vector<std::shared_ptr<ui::View>>& views)
{
    std::map<std::string, std::shared_ptr<ui::View>> named;
    for (std::size_t i = 0; i < views.size(); ++i) {
        // For example, three views are named v0, v1 and v2, so a format such as "H:|[v0]-[v1]|"
        // refers to them by list position. A null entry is still named but is not touched.
        named["v" + std::to_string(i)] = views[i];
        if (views[i]) {
            views[i]->setTranslatesAutoresizingMaskIntoConstraints(false);
        }
    }
    auto constraints = ui::constraintsWithVisualFormat(format, named);
    if (!constraints) {
        // A parse failure is returned unchanged, and nothing has been added at that point.
        return constraints.error();
    }
    // Check them all first, so that a refused format adds nothing at all.
    for (const auto& constraint : *constraints) {
        for (const auto& item : {constraint->firstItem(), constraint->secondItem()}) {
            // An item that is the target view itself, as the superview edges of '|' produce,
            // passes, and so does any descendant. The first item outside the target refuses the
            // whole format.
            if (item && item.get() != &view && !item->isDescendantOf(view)) {
                return foundation::Status::failure("cannot add the constraints of \"" + format + "\" to " +
                                                   view.debugName() + ": " + item->debugName() +
                                                   " is not inside it");
            }
        }
    }
    // This is reached only after every constraint's items have passed the check.
    view.addConstraints(*constraints);
    return foundation::succeeded();
}
