#pragma once

#include "platform/graphics/Geometry.h"

#include <string>
#include <vector>

namespace ui {

class View;

// What a solve could not do. Each line names the view (or the constraint) concerned.
struct LayoutReport {
    // "Label 'title': horizontal size" — the view kept that part of its frame.
    std::vector<std::string> unresolved;
    // Constraints that contradict values already fixed; the earlier value was kept.
    std::vector<std::string> conflicts;

    bool empty() const { return unresolved.empty() && conflicts.empty(); }
    friend bool operator==(const LayoutReport&, const LayoutReport&) = default;
};

/*
 * Turns the constraints installed in a hierarchy into frames. Every constraint here is an equality
 * with a constant (and a multiplier), so propagation suffices; no optimiser is needed.
 *
 * 1. Each view has, per axis, four unknowns in the root's coordinates: leading edge, trailing edge,
 *    centre and size. The root's are its bounds. A view that still translates its autoresizing mask
 *    is known as soon as its superview's leading edge is: its frame stands.
 * 2. Repeat until nothing changes: a constraint with one side known fixes the other side; a view axis
 *    with any two unknowns fixed gets the other two.
 * 3. When propagation stalls, the first view (in tree order, horizontal axes before vertical) whose
 *    size is open and that has an intrinsic size takes it; go back to 2.
 * 4. When that is not possible either, the first view still open keeps the open part of its frame
 *    (its size, or else its position) and is reported as unresolved; go back to 2.
 * 5. Write the frames back relative to each superview. A constraint that contradicts a value already
 *    fixed is reported as a conflict and otherwise ignored.
 */
class LayoutSolver {
public:
    static LayoutReport solve(View& root);
    // Console lines for a report; nothing for an empty one.
    static void printReport(const LayoutReport& report);
    // For the solver's own use: writes a computed frame without marking the hierarchy dirty.
    static void applyFrame(View& view, graphics::Rect frame);
};

} // namespace ui
