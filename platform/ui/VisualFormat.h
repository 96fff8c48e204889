#pragma once

#include "platform/foundation/Result.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Constraint;
class View;

/*
 * Constraints from a visual format, the subset the application needs:
 *
 *   format     := [("H" | "V") ":"] ["|" connection] view (connection view)* [connection "|"]
 *   connection := "" (adjacent, 0) | "-" (standard spacing) | "-" number "-"
 *   view       := "[" name ["(" ["=="] number ")"] "]"
 *
 * Horizontal formats relate leading and trailing edges and widths, vertical ones top and bottom edges
 * and heights. Standard spacing is 8 points between views and 20 to the superview's edge. "|" is the
 * superview of the views named. Anything outside the subset (relations other than equality, priorities,
 * metrics names) is refused with the position and what was expected. The constraints are made, not
 * activated.
 */
foundation::Result<std::vector<std::shared_ptr<Constraint>>>
constraintsWithVisualFormat(const std::string& format,
                            const std::map<std::string, std::shared_ptr<View>>& views);

} // namespace ui
