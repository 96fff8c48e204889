#pragma once

#include <memory>
#include <string_view>

namespace ui {

class Constraint;
class View;

enum class LayoutAttribute {
    left,
    right,
    top,
    bottom,
    leading,
    trailing,
    width,
    height,
    centerX,
    centerY,
    none
};

std::string_view layoutAttributeName(LayoutAttribute attribute);

// One attribute of one view, named for a constraint. The typed subclasses below only accept anchors of
// their own axis, so relating a top edge to a width does not compile.
class LayoutAnchor {
public:
    std::shared_ptr<View> view() const { return view_.lock(); }
    LayoutAttribute attribute() const { return attribute_; }

protected:
    LayoutAnchor(std::weak_ptr<View> view, LayoutAttribute attribute)
        : view_(std::move(view)), attribute_(attribute)
    {
    }
    std::shared_ptr<Constraint> equalTo(const LayoutAnchor& other, double constant) const;

private:
    std::weak_ptr<View> view_;
    LayoutAttribute attribute_;
};

class LayoutXAxisAnchor : public LayoutAnchor {
public:
    LayoutXAxisAnchor(std::weak_ptr<View> view, LayoutAttribute attribute);
    // this = other + constant; made without activation.
    std::shared_ptr<Constraint> constraintEqualToAnchor(const LayoutXAxisAnchor& other,
                                                        double constant = 0) const
    {
        return equalTo(other, constant);
    }
};

class LayoutYAxisAnchor : public LayoutAnchor {
public:
    LayoutYAxisAnchor(std::weak_ptr<View> view, LayoutAttribute attribute);
    std::shared_ptr<Constraint> constraintEqualToAnchor(const LayoutYAxisAnchor& other,
                                                        double constant = 0) const
    {
        return equalTo(other, constant);
    }
};

class LayoutDimension : public LayoutAnchor {
public:
    LayoutDimension(std::weak_ptr<View> view, LayoutAttribute attribute);
    std::shared_ptr<Constraint> constraintEqualToAnchor(const LayoutDimension& other,
                                                        double constant = 0) const
    {
        return equalTo(other, constant);
    }
    // this = constant; made without activation.
    std::shared_ptr<Constraint> constraintEqualToConstant(double constant) const;
};

} // namespace ui
