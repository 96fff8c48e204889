#pragma once

#include "platform/ui/LayoutAnchor.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui {

class View;

// Activation between views with no common ancestor, or installation in a view that does not contain
// both of them. A programmer mistake, so it is thrown; the message names the constraint.
class ConstraintError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/*
 * firstItem.firstAttribute = secondItem.secondAttribute * multiplier + constant, or, without a second
 * item, firstItem.firstAttribute = constant. A constraint refers to its views weakly; the view it is
 * installed in owns it. Every installation gets the next number of one process-wide sequence, so the
 * order in which constraints became active can be read back.
 */
class Constraint : public std::enable_shared_from_this<Constraint> {
public:
    static std::shared_ptr<Constraint> create(std::weak_ptr<View> firstItem, LayoutAttribute firstAttribute,
                                              std::weak_ptr<View> secondItem, LayoutAttribute secondAttribute,
                                              double multiplier, double constant);

    std::shared_ptr<View> firstItem() const { return firstItem_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    std::shared_ptr<View> secondItem() const { return secondItem_.lock(); }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    bool hasSecondItem() const { return secondAttribute_ != LayoutAttribute::none; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double constant);

    bool isActive() const { return !installedIn_.expired(); }
    // Activation installs the constraint in the nearest common ancestor of its views; throws
    // ConstraintError when there is none. Deactivation removes it from there.
    void setActive(bool active);
    static void activate(const std::vector<std::shared_ptr<Constraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<Constraint>>& constraints);

    std::shared_ptr<View> installedIn() const { return installedIn_.lock(); }
    // Position in the process-wide installation sequence; 0 while never installed.
    std::uint64_t activationNumber() const { return activationNumber_; }
    // "Label 'title'.top == View.bottom + 8"
    std::string description() const;

    Constraint(std::weak_ptr<View> firstItem, LayoutAttribute firstAttribute, std::weak_ptr<View> secondItem,
               LayoutAttribute secondAttribute, double multiplier, double constant);

private:
    friend class View;
    static void install(const std::shared_ptr<Constraint>& constraint, View& into);
    void markUninstalled() { installedIn_.reset(); }
    std::shared_ptr<View> nearestCommonAncestor() const;

    std::weak_ptr<View> firstItem_;
    LayoutAttribute firstAttribute_;
    std::weak_ptr<View> secondItem_;
    LayoutAttribute secondAttribute_;
    double multiplier_;
    double constant_;
    std::weak_ptr<View> installedIn_;
    std::uint64_t activationNumber_ = 0;
};

} // namespace ui
