/*
 * Implements constraint activation and installation. `setActive` finds the nearest common ancestor
 * of the constraint's views, and `install` adds the constraint to that view's list. `install` also
 * records the owning view weakly and stamps the constraint with the next number of a file-wide
 * counter. A constraint installed in another view is removed from there first, and deactivation
 * goes back through the owning view's `removeConstraint`. Both `install` and a real change of the
 * constant mark the owning view as needing layout.
 */
#include "platform/ui/Constraint.h"

#include "platform/ui/View.h"

#include <cmath>
#include <cstdio>

namespace ui {

namespace {

// Shared by every constraint and never reset. It is incremented before use, so the first
// installation gets 1 and 0 keeps meaning never installed.
std::uint64_t nextActivationNumber = 0;

std::string formatNumber(double value)
{
    char buffer[32];
    // %g keeps six significant digits and drops trailing zeros, so 8.0 prints as 8 and 1.5 as 1.5.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string itemName(const std::weak_ptr<View>& item)
{
    auto view = item.lock();
    // A destroyed view still gets a placeholder name, so a constraint whose views are gone can
    // still be described in an error.
    return view ? view->debugName() : std::string("<gone>");
}

} // namespace

std::shared_ptr<Constraint> Constraint::create(std::weak_ptr<View> firstItem, LayoutAttribute firstAttribute,
                                               std::weak_ptr<View> secondItem,
                                               LayoutAttribute secondAttribute, double multiplier,
                                               double constant)
{
    return std::make_shared<Constraint>(std::move(firstItem), firstAttribute, std::move(secondItem),
                                        secondAttribute, multiplier, constant);
}

Constraint::Constraint(std::weak_ptr<View> firstItem, LayoutAttribute firstAttribute,
                       std::weak_ptr<View> secondItem, LayoutAttribute secondAttribute, double multiplier,
                       double constant)
    : firstItem_(std::move(firstItem)), firstAttribute_(firstAttribute), secondItem_(std::move(secondItem)),
      secondAttribute_(secondAttribute), multiplier_(multiplier), constant_(constant)
{
}

void Constraint::setConstant(double constant)
{
    // An exact comparison, so setting the same value triggers no layout pass.
    if (constant == constant_) {
        return;
    }
    constant_ = constant;
    // Only an installed constraint has a view to relayout; an inactive one just stores the value.
    if (auto view = installedIn()) {
        view->setNeedsLayout();
    }
}

// Walks up the first item's superview chain and returns the first view that is the second item or
// contains it. For two siblings, the first candidate (the first item) does not contain its
// sibling, so their parent is returned. With no second item the first item itself is the answer,
// and a destroyed view on either side gives null.
std::shared_ptr<View> Constraint::nearestCommonAncestor() const
{
    auto first = firstItem();
    if (!first) {
        return nullptr;
    }
    if (!hasSecondItem()) {
        return first;
    }
    auto second = secondItem();
    if (!second) {
        return nullptr;
    }
    for (auto candidate = first; candidate; candidate = candidate->superview()) {
        if (candidate == second || second->isDescendantOf(*candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

void Constraint::setActive(bool active)
{
    // `isActive` is true exactly while `installedIn_` points to a live view, so past this check a
    // deactivation has a view to remove the constraint from.
    if (active == isActive()) {
        return;
    }
    if (!active) {
        installedIn()->removeConstraint(shared_from_this());
        return;
    }
    auto ancestor = nearestCommonAncestor();
    if (!ancestor) {
        throw ConstraintError("cannot activate constraint " + description() +
                              ": its views have no common ancestor");
    }
    // `install` checks containment again and may also throw; the ancestor found above always
    // passes that check.
    install(shared_from_this(), *ancestor);
}

void Constraint::activate(const std::vector<std::shared_ptr<Constraint>>& constraints)
{
    // Stops at the first constraint that throws; the ones before it stay active.
    for (const auto& c : constraints) {
        c->setActive(true);
    }
}

void Constraint::deactivate(const std::vector<std::shared_ptr<Constraint>>& constraints)
{
    for (const auto& c : constraints) {
        c->setActive(false);
    }
}

void Constraint::install(const std::shared_ptr<Constraint>& constraint, View& into)
{
    auto contains = [&into](const std::shared_ptr<View>& v) {
        return v && (v.get() == &into || v->isDescendantOf(into));
    };
    if (!contains(constraint->firstItem()) ||
        (constraint->hasSecondItem() && !contains(constraint->secondItem()))) {
        throw ConstraintError("cannot install constraint " + constraint->description() + " in " +
                              into.debugName() + ": it relates views outside that view");
    }
    // Reinstalling in the same view keeps the old activation number. Moving to another view
    // removes the constraint there first, so it is never listed in two views.
    if (auto previous = constraint->installedIn()) {
        if (previous.get() == &into) {
            return;
        }
        previous->removeConstraint(constraint);
    }
    into.constraints_.push_back(constraint);
    constraint->installedIn_ = into.weak_from_this();
    constraint->activationNumber_ = ++nextActivationNumber;
    into.setNeedsLayout();
}

std::string Constraint::description() const
{
    std::string text =
        itemName(firstItem_) + "." + std::string(layoutAttributeName(firstAttribute_)) + " == ";
    // With views named A and B, multiplier 2 and constant -8 give "A.width == B.width * 2 - 8".
    // Multiplier 1 and constant 0 drop both terms.
    if (hasSecondItem()) {
        text += itemName(secondItem_) + "." + std::string(layoutAttributeName(secondAttribute_));
        if (multiplier_ != 1) {
            text += " * " + formatNumber(multiplier_);
        }
        if (constant_ != 0) {
            text += (constant_ < 0 ? " - " : " + ") + formatNumber(std::fabs(constant_));
        }
    } else {
        // Without a second item only the constant follows, as in "A.height == 44".
        text += formatNumber(constant_);
    }
    return text;
}

} // namespace ui
