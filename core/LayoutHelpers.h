#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Layout helpers available on every view: they hand a view over to constraints and pin it. They keep
// no state; each call makes its constraints and activates them at once.

using LayoutConstraints = std::vector<std::shared_ptr<ui::Constraint>>;

// The ten arguments of the anchor operation, by name: absent anchors make no constraint; bottom and
// right paddings become negative constants; width and height make a constraint only when above 0.
struct AnchorArguments {
    std::optional<ui::LayoutYAxisAnchor> top = std::nullopt;
    std::optional<ui::LayoutXAxisAnchor> left = std::nullopt;
    std::optional<ui::LayoutYAxisAnchor> bottom = std::nullopt;
    std::optional<ui::LayoutXAxisAnchor> right = std::nullopt;
    double paddingTop = 0;
    double paddingLeft = 0;
    double paddingBottom = 0;
    double paddingRight = 0;
    double width = 0;
    double height = 0;
};

// Makes the constraints in the order top, left, bottom, right, width, height, then activates them in
// that order, and returns them. Throws ui::ConstraintError when an anchor's view shares no ancestor
// with `view`.
LayoutConstraints anchor(ui::View& view, std::optional<ui::LayoutYAxisAnchor> top,
                         std::optional<ui::LayoutXAxisAnchor> left,
                         std::optional<ui::LayoutYAxisAnchor> bottom,
                         std::optional<ui::LayoutXAxisAnchor> right, double paddingTop, double paddingLeft,
                         double paddingBottom, double paddingRight, double width, double height);

// The form the screens use: switches the translation off, then the operation above; no result.
void anchor(ui::View& view, const AnchorArguments& arguments);

// Centre on the superview's centre plus `constant`; without a superview only the translation goes off.
void centerXInSuperview(ui::View& view, double constant);
void centerYInSuperview(ui::View& view, double constant);
void centerInSuperview(ui::View& view);
// Left, right, top and bottom equal to the superview's, in that order; nothing without a superview.
void fillSuperview(ui::View& view);

// Names the views "v0", "v1", ... in list order, switches their translation off, and adds the
// constraints of the visual format to `view` (their common superview). A format that cannot be parsed,
// or views that `view` does not contain, are refused with the reason; nothing is added then.
foundation::Status addConstraintsWithFormat(ui::View& view, const std::string& format,
                                            const std::vector<std::shared_ptr<ui::View>>& views);
