/*
 * Solves a view tree's constraints by propagation. Each view has four unknowns per axis: the lead
 * edge, the trail edge, the centre and the size, all in the root's bounds space. Each constraint
 * becomes an equation linking at most two of these unknowns. Solver applies equations, fills an
 * axis from any two of its values and places autoresizing-mask views at their frame, repeating
 * until a pass fixes nothing new. It then guesses one missing size from intrinsic content, or
 * keeps one view's frame, and propagates again. Frames are finally written back relative to each
 * superview, and the conflicts and guesses are returned as a report.
 */
#include "platform/ui/LayoutSolver.h"

#include "platform/foundation/Console.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"

#include <cmath>
#include <optional>
#include <unordered_map>

namespace ui {

namespace {

// Two values closer than this count as equal when an equation or an axis is checked.
constexpr double tolerance = 0.001;

enum Axis { horizontal = 0, vertical = 1 };
// Slots index AxisState::value: lead is left or top, and trail is right or bottom.
enum Slot { leadSlot = 0, trailSlot = 1, centerSlot = 2, sizeSlot = 3 };

struct AxisState {
    std::optional<double> value[4];
    // Counts the fixed slots, from 0 to 4.
    int known() const
    {
        int n = 0;
        for (const auto& v : value) {
            n += v.has_value() ? 1 : 0;
        }
        return n;
    }
};

struct Node {
    View* view;
    int parent; // index into nodes, -1 for the root
    AxisState axis[2];
};

struct Variable {
    int node;
    Axis axis;
    Slot slot;
};

// Maps an attribute to the slot it constrains; leading shares left's slot and trailing shares
// right's, and none has no slot.
std::optional<Variable> variableFor(int node, LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::left:
    case LayoutAttribute::leading:
        return Variable{node, horizontal, leadSlot};
    case LayoutAttribute::right:
    case LayoutAttribute::trailing:
        return Variable{node, horizontal, trailSlot};
    case LayoutAttribute::centerX:
        return Variable{node, horizontal, centerSlot};
    case LayoutAttribute::width:
        return Variable{node, horizontal, sizeSlot};
    case LayoutAttribute::top:
        return Variable{node, vertical, leadSlot};
    case LayoutAttribute::bottom:
        return Variable{node, vertical, trailSlot};
    case LayoutAttribute::centerY:
        return Variable{node, vertical, centerSlot};
    case LayoutAttribute::height:
        return Variable{node, vertical, sizeSlot};
    case LayoutAttribute::none:
        break;
    }
    return std::nullopt;
}

class Solver {
public:
    // Nodes are collected before equations are built, so each view in the tree has an index when
    // its constraints are read. The root's axes start from its own bounds, which fixes all four of
    // its slots.
    explicit Solver(View& root)
    {
        collect(root, -1);
        for (const auto& node : nodes_) {
            for (const auto& constraint : node.view->constraints()) {
                addEquation(*constraint);
            }
        }
        const auto bounds = root.bounds();
        setInitial(0, horizontal, bounds.minX(), bounds.width());
        setInitial(0, vertical, bounds.minY(), bounds.height());
    }

    LayoutReport run()
    {
        // Each round propagates fully and then adds one guessed value before starting over, so
        // each guess is made only after everything derivable from the earlier ones is known.
        for (;;) {
            propagate();
            if (fillIntrinsicSize() || keepFrameOfFirstOpen()) {
                continue;
            }
            break;
        }
        writeFrames();
        return std::move(report_);
    }

private:
    // Encodes first = multiplier × second + constant, or first = constant when there is no second;
    // reported keeps a constraint from being listed twice.
    struct Equation {
        Variable first;
        std::optional<Variable> second;
        double multiplier;
        double constant;
        const Constraint* constraint;
        bool reported = false;
    };

    // Preorder numbering puts each superview before its subviews, which keepFrameOfFirstOpen
    // relies on when it walks nodes in index order.
    void collect(View& view, int parent)
    {
        const int index = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{&view, parent, {}});
        indexOf_[&view] = index;
        for (const auto& child : view.subviews()) {
            collect(*child, index);
        }
    }

    // Constraints that name a view outside this tree, an expired view or the attribute none are
    // dropped without a report.
    void addEquation(const Constraint& constraint)
    {
        auto first = constraint.firstItem();
        if (!first || !indexOf_.contains(first.get())) {
            return;
        }
        auto firstVariable = variableFor(indexOf_[first.get()], constraint.firstAttribute());
        if (!firstVariable) {
            return;
        }
        std::optional<Variable> secondVariable;
        if (constraint.hasSecondItem()) {
            auto second = constraint.secondItem();
            if (!second || !indexOf_.contains(second.get())) {
                return;
            }
            secondVariable = variableFor(indexOf_[second.get()], constraint.secondAttribute());
            if (!secondVariable) {
                return;
            }
        }
        equations_.push_back(Equation{*firstVariable, secondVariable, constraint.multiplier(),
                                      constraint.constant(), &constraint});
    }

    std::optional<double>& slot(const Variable& v) { return nodes_[v.node].axis[v.axis].value[v.slot]; }

    void setInitial(int node, Axis axis, double lead, double size)
    {
        auto& state = nodes_[node].axis[axis];
        state.value[leadSlot] = lead;
        state.value[sizeSlot] = size;
        closeAxis(node, axis);
    }

    // Fixes an unknown; reports false (and changes nothing) when the value is already fixed.
    bool assign(std::optional<double>& target, double value)
    {
        if (target) {
            return false;
        }
        target = value;
        changed_ = true;
        return true;
    }

    void conflict(Equation& equation)
    {
        if (!equation.reported) {
            equation.reported = true;
            report_.conflicts.push_back(equation.constraint->description());
        }
    }

    // The first equation to fix a slot wins; a later one that disagrees by more than the tolerance
    // is reported as a conflict and otherwise ignored. For example, first known as 50 with
    // multiplier 2 and constant 10 gives second = (50 - 10) / 2 = 20.
    void applyEquation(Equation& e)
    {
        auto& first = slot(e.first);
        if (!e.second) {
            if (!std::isfinite(e.constant)) {
                conflict(e);
            } else if (!first) {
                assign(first, e.constant);
            } else if (std::fabs(*first - e.constant) > tolerance) {
                conflict(e);
            }
            return;
        }
        auto& second = slot(*e.second);
        if (!std::isfinite(e.constant) || !std::isfinite(e.multiplier)) {
            conflict(e); // a value that is not a number fixes nothing
        } else if (second && !first) {
            assign(first, e.multiplier * *second + e.constant);
        } else if (first && !second && e.multiplier != 0) {
            assign(second, (*first - e.constant) / e.multiplier);
        } else if (first && second && std::fabs(*first - (e.multiplier * *second + e.constant)) > tolerance) {
            conflict(e);
        }
    }

    // Any two of lead, trail, centre and size give the other two.
    void closeAxis(int node, Axis axis)
    {
        auto& v = nodes_[node].axis[axis].value;
        // Below two known slots there is nothing to derive, and at four there is nothing left to
        // fill.
        if (nodes_[node].axis[axis].known() < 2 || nodes_[node].axis[axis].known() == 4) {
            return;
        }
        auto& lead = v[leadSlot];
        auto& trail = v[trailSlot];
        auto& center = v[centerSlot];
        auto& size = v[sizeSlot];
        // For example, lead 10 and size 40 give trail 50 and centre 30; assign leaves slots that
        // are already fixed unchanged, and checkAxis reports any disagreement later.
        if (lead && size) {
            assign(trail, *lead + *size);
            assign(center, *lead + *size / 2);
        } else if (lead && trail) {
            assign(size, *trail - *lead);
            assign(center, (*lead + *trail) / 2);
        } else if (lead && center) {
            assign(size, 2 * (*center - *lead));
            assign(trail, 2 * *center - *lead);
        } else if (trail && size) {
            assign(lead, *trail - *size);
            assign(center, *trail - *size / 2);
        } else if (trail && center) {
            assign(size, 2 * (*trail - *center));
            assign(lead, 2 * *center - *trail);
        } else if (center && size) {
            assign(lead, *center - *size / 2);
            assign(trail, *center + *size / 2);
        }
    }

    // A view that translates its autoresizing mask sits at its frame inside its superview.
    void placeTranslatingView(int node, Axis axis)
    {
        const Node& n = nodes_[node];
        // The root is already fixed, and views without the flag are left to their constraints.
        if (n.parent < 0 || !n.view->translatesAutoresizingMaskIntoConstraints()) {
            return;
        }
        auto& state = nodes_[node].axis[axis];
        if (state.known() == 4) {
            return;
        }
        // Without the superview's lead this waits for a later pass.
        const auto& parentLead = nodes_[n.parent].axis[axis].value[leadSlot];
        if (!parentLead) {
            return;
        }
        const auto frame = n.view->frame();
        const auto parentBounds = nodes_[n.parent].view->bounds();
        // Frame origin minus the superview's bounds origin is the offset from the superview's
        // lead: a frame x of 40 inside bounds starting at 10 puts the lead 30 past the
        // superview's.
        const double origin =
            axis == horizontal ? frame.minX() - parentBounds.minX() : frame.minY() - parentBounds.minY();
        assign(state.value[leadSlot], *parentLead + origin);
        assign(state.value[sizeSlot], axis == horizontal ? frame.width() : frame.height());
        closeAxis(node, axis);
    }

    // Whole passes repeat while any assign succeeds; because slots are only ever filled and never
    // changed, the loop ends after at most one more pass than there are slots.
    void propagate()
    {
        do {
            changed_ = false;
            for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
                // Translating views are placed before the equations in each pass, so their frame
                // fixes their slots ahead of any constraint that names them.
                placeTranslatingView(i, horizontal);
                placeTranslatingView(i, vertical);
            }
            for (auto& e : equations_) {
                applyEquation(e);
            }
            for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
                closeAxis(i, horizontal);
                closeAxis(i, vertical);
            }
        } while (changed_);
        // Contradictions show only once everything that can be known is known.
        for (auto& e : equations_) {
            applyEquation(e);
        }
        for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
            checkAxis(i, horizontal);
            checkAxis(i, vertical);
        }
    }

    // Catches an axis filled from pairs that do not agree, since assign never overwrites a slot;
    // the key node * 2 + axis reports each node's axis once across repeated propagations.
    void checkAxis(int node, Axis axis)
    {
        auto& v = nodes_[node].axis[axis].value;
        if (nodes_[node].axis[axis].known() < 4 || reportedInconsistent_.contains(node * 2 + axis)) {
            return;
        }
        if (std::fabs(*v[trailSlot] - *v[leadSlot] - *v[sizeSlot]) > tolerance ||
            std::fabs(*v[centerSlot] - (*v[leadSlot] + *v[trailSlot]) / 2) > tolerance) {
            reportedInconsistent_[node * 2 + axis] = true;
            report_.conflicts.push_back(nodes_[node].view->debugName() + ": " + axisName(axis) +
                                        " edges, centre and size disagree");
        }
    }

    static std::string axisName(Axis axis) { return axis == horizontal ? "horizontal" : "vertical"; }

    // Sets the first missing size, with horizontal sizes across the tree before vertical ones, and
    // returns at once so that propagation can use it. A negative intrinsic size means the view has
    // none. Once the width is fixed, the height comes from the width-aware query.
    bool fillIntrinsicSize()
    {
        for (Axis axis : {horizontal, vertical}) {
            for (int i = 1; i < static_cast<int>(nodes_.size()); ++i) {
                auto& state = nodes_[i].axis[axis];
                if (state.value[sizeSlot]) {
                    continue;
                }
                graphics::Size intrinsic = nodes_[i].view->intrinsicContentSize();
                if (axis == vertical && nodes_[i].axis[horizontal].value[sizeSlot]) {
                    intrinsic = nodes_[i].view->intrinsicContentSizeForWidth(
                        *nodes_[i].axis[horizontal].value[sizeSlot]);
                }
                const double size = axis == horizontal ? intrinsic.width : intrinsic.height;
                if (size < 0) {
                    continue;
                }
                state.value[sizeSlot] = size;
                closeAxis(i, axis);
                return true;
            }
        }
        return false;
    }

    // Last resort when nothing more follows: the first open axis keeps the view's current frame
    // size or, if the size is known, its current position, and the guess is listed in
    // report_.unresolved.
    bool keepFrameOfFirstOpen()
    {
        for (Axis axis : {horizontal, vertical}) {
            for (int i = 1; i < static_cast<int>(nodes_.size()); ++i) {
                auto& state = nodes_[i].axis[axis];
                if (state.known() == 4) {
                    continue;
                }
                const auto frame = nodes_[i].view->frame();
                if (!state.value[sizeSlot]) {
                    state.value[sizeSlot] = axis == horizontal ? frame.width() : frame.height();
                    report_.unresolved.push_back(nodes_[i].view->debugName() + ": " + axisName(axis) +
                                                 " size");
                    closeAxis(i, axis);
                    return true;
                }
                const auto& parentLead = nodes_[nodes_[i].parent].axis[axis].value[leadSlot];
                if (!parentLead) {
                    continue; // the superview comes first and is settled before this view
                }
                const auto parentBounds = nodes_[nodes_[i].parent].view->bounds();
                const double origin = axis == horizontal ? frame.minX() - parentBounds.minX()
                                                         : frame.minY() - parentBounds.minY();
                state.value[leadSlot] = *parentLead + origin;
                report_.unresolved.push_back(nodes_[i].view->debugName() + ": " + axisName(axis) +
                                             " position");
                closeAxis(i, axis);
                return true;
            }
        }
        return false;
    }

    // Converts from root space back to each superview's bounds space: with the superview's lead at
    // 100, its bounds minX at 10 and the view's lead at 130, frame x is 40. Negative sizes are
    // written as 0.
    void writeFrames()
    {
        for (int i = 1; i < static_cast<int>(nodes_.size()); ++i) {
            Node& node = nodes_[i];
            // Translating views keep the frame the solver only read.
            if (node.view->translatesAutoresizingMaskIntoConstraints()) {
                continue;
            }
            const Node& parent = nodes_[node.parent];
            const auto parentBounds = parent.view->bounds();
            const auto& h = node.axis[horizontal].value;
            const auto& v = node.axis[vertical].value;
            const graphics::Rect frame{
                *h[leadSlot] - *parent.axis[horizontal].value[leadSlot] + parentBounds.minX(),
                *v[leadSlot] - *parent.axis[vertical].value[leadSlot] + parentBounds.minY(),
                std::max(0.0, *h[sizeSlot]), std::max(0.0, *v[sizeSlot])};
            LayoutSolver::applyFrame(*node.view, frame);
        }
    }

    std::vector<Node> nodes_;
    std::unordered_map<const View*, int> indexOf_;
    std::vector<Equation> equations_;
    std::unordered_map<int, bool> reportedInconsistent_;
    LayoutReport report_;
    bool changed_ = false;
};

} // namespace

// A new Solver is built for each call, so nothing carries over between layouts.
LayoutReport LayoutSolver::solve(View& root)
{
    return Solver(root).run();
}

void LayoutSolver::applyFrame(View& view, graphics::Rect frame)
{
    view.applyLayoutFrame(frame);
}

// Prints the guesses first and then the conflicts, one console line each.
void LayoutSolver::printReport(const LayoutReport& report)
{
    for (const auto& line : report.unresolved) {
        foundation::Console::print("layout: unresolved " + line + "; the frame was kept");
    }
    for (const auto& line : report.conflicts) {
        foundation::Console::print("layout: conflicting constraint " + line + " was ignored");
    }
}

} // namespace ui
