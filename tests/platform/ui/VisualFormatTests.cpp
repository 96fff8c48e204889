/*
 * Checks that constraintsWithVisualFormat turns the supported formats into inactive constraints,
 * comparing each constraint's description with expected text, and that it rejects other input with
 * a message naming the format and a character position. Views gives each case a fresh parent
 * identified "p" with subviews "v0" and "v1" in a name map.
 */
#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualFormat.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace ui;

namespace {

struct Views {
    std::shared_ptr<View> parent = View::create();
    std::map<std::string, std::shared_ptr<View>> named;
    Views()
    {
        parent->setIdentifier("p");
        for (const char* name : {"v0", "v1"}) {
            auto v = View::create();
            v->setIdentifier(name);
            parent->addSubview(v);
            named[name] = v;
        }
    }
};

// Turns constraints into their description strings in order, so a whole result compares as one
// vector.
std::vector<std::string> describe(const std::vector<std::shared_ptr<Constraint>>& constraints)
{
    std::vector<std::string> lines;
    for (const auto& c : constraints) {
        lines.push_back(c->description());
    }
    return lines;
}

} // namespace

TEST(VisualFormat, FormatsOfTheSubset)
{
    struct Case {
        std::string format;
        std::vector<std::string> constraints;
    };
    // A bare "-" next to "|" means 20 points and between views 8; a size in parentheses becomes a
    // width or height constraint listed before that view's position.
    const std::vector<Case> cases{
        {"H:|[v0]|", {"View 'v0'.leading == View 'p'.leading", "View 'v0'.trailing == View 'p'.trailing"}},
        {"|-[v0]-|",
         {"View 'v0'.leading == View 'p'.leading + 20", "View 'v0'.trailing == View 'p'.trailing - 20"}},
        {"V:|-16-[v0(44)]-[v1(==30)]",
         {"View 'v0'.height == 44", "View 'v0'.top == View 'p'.top + 16", "View 'v1'.height == 30",
          "View 'v1'.top == View 'v0'.bottom + 8"}},
        {"H:[v0][v1(12.5)]-4-|",
         {"View 'v1'.width == 12.5", "View 'v1'.leading == View 'v0'.trailing",
          "View 'v1'.trailing == View 'p'.trailing - 4"}},
    };
    for (const auto& c : cases) {
        Views views;
        auto result = constraintsWithVisualFormat(c.format, views.named);
        ASSERT_TRUE(result.ok()) << c.format << ": " << result.error().message;
        EXPECT_EQ(describe(*result), c.constraints) << c.format;
        for (const auto& constraint : *result) {
            // Parsing creates constraints but leaves them inactive.
            EXPECT_FALSE(constraint->isActive());
        }
    }
}

TEST(VisualFormat, RefusesWhatItCannotParse)
{
    struct Case {
        std::string format;
        std::string message;
    };
    // Positions count characters from 0 across the whole string, orientation prefix included;
    // "H:|[v9]|" fails at 4, where "v9" starts.
    const std::vector<Case> cases{
        {"", "cannot parse visual format \"\" at position 0: the format is empty"},
        {"H:|[v9]|", "cannot parse visual format \"H:|[v9]|\" at position 4: no view is named \"v9\""},
        {"H:[v0(>=20)]",
         "cannot parse visual format \"H:[v0(>=20)]\" at position 6: only equality is supported"},
        {"H:[v0(20@750)]",
         "cannot parse visual format \"H:[v0(20@750)]\" at position 8: priorities are not supported"},
        {"H:[v0]-x-[v1]", "cannot parse visual format \"H:[v0]-x-[v1]\" at position 7: expected a number of "
                          "points or \"[\" after \"-\""},
        {"H:[v0", "cannot parse visual format \"H:[v0\" at position 5: expected \"]\""},
        {"H:|[v0]|[v1]",
         "cannot parse visual format \"H:|[v0]|[v1]\" at position 8: nothing may follow the closing \"|\""},
        {"Z:[v0]", "cannot parse visual format \"Z:[v0]\" at position 0: expected \"[\""},
    };
    for (const auto& c : cases) {
        Views views;
        auto result = constraintsWithVisualFormat(c.format, views.named);
        ASSERT_FALSE(result.ok()) << c.format;
        EXPECT_EQ(result.error().message, c.message);
    }

    // The superview's edge needs a superview.
    auto orphan = View::create();
    // The orphan has no superview, so the leading "|" fails once the view is read, at 5, the end
    // of the string.
    auto result = constraintsWithVisualFormat("|[v0]", {{"v0", orphan}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(
        result.error().message,
        "cannot parse visual format \"|[v0]\" at position 5: \"|\" needs a superview, and View has none");
}
