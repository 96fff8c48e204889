/*
 * Tests the constraint-building layout helpers by reading back the constraints they create. Each
 * case builds a fresh Scene of a parent with two children and compares the constraint descriptions
 * in the order returned. It also checks that every helper turns off autoresizing-mask translation
 * and activates what it returns one at a time in that order. A full gallery button row is then
 * laid out and its frames compared, so the padding signs and the centring show up as concrete
 * rectangles. The format helper is checked for where its constraints go and for the exact wording
 * of its two refusals.
 */
#include "core/LayoutHelpers.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using ui::View;

namespace {

// A 390 x 844 parent holding two children; the identifiers make constraint descriptions name the
// views 'parent', 'view' and 'other'.
struct Scene {
    std::shared_ptr<View> parent = View::create({0, 0, 390, 844});
    std::shared_ptr<View> view = View::create();
    std::shared_ptr<View> other = View::create();
    Scene()
    {
        parent->setIdentifier("parent");
        view->setIdentifier("view");
        other->setIdentifier("other");
        parent->addSubview(view);
        parent->addSubview(other);
    }
};

// Descriptions in list order, so a comparison checks both the constraints and the order the helper
// returned them in.
std::vector<std::string> describe(const LayoutConstraints& constraints)
{
    std::vector<std::string> lines;
    for (const auto& c : constraints) {
        lines.push_back(c->description());
    }
    return lines;
}

// True when every constraint is active and each activation number is strictly larger than the one
// before, that is, they were activated one by one in list order; an empty list counts as true.
bool activatedInOrder(const LayoutConstraints& constraints)
{
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        if (!constraints[i]->isActive() ||
            (i > 0 && constraints[i]->activationNumber() <= constraints[i - 1]->activationNumber())) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(LayoutHelpers, AnchorOperationCases)
{
    struct Case {
        const char* name;
        bool top, left, bottom, right;
        double paddingTop, paddingLeft, paddingBottom, paddingRight, width, height;
        std::vector<std::string> expected;
    };
    // The -1 width and the NaN height must both give no constraint: only a size above zero
    // produces one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Top and left paddings are added, bottom and right paddings subtracted, so a bottom padding
    // of 10 prints "- 10" and one of -10 prints "+ 10". Output order is always top, left, bottom,
    // right, width, height.
    const std::vector<Case> cases{
        {"nothing given", false, false, false, false, 0, 0, 0, 0, 0, 0, {}},
        {"top with no inset",
         true,
         false,
         false,
         false,
         0,
         0,
         0,
         0,
         0,
         0,
         {"View 'view'.top == View 'parent'.top"}},
        {"bottom and right insets are negated",
         false,
         false,
         true,
         true,
         0,
         0,
         10,
         5,
         0,
         0,
         {"View 'view'.bottom == View 'other'.bottom - 10", "View 'view'.right == View 'parent'.right - 5"}},
        {"negative bottom inset moves down",
         false,
         false,
         true,
         false,
         0,
         0,
         -10,
         0,
         0,
         0,
         {"View 'view'.bottom == View 'other'.bottom + 10"}},
        {"only a positive size counts",
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         0,
         0,
         30,
         {"View 'view'.height == 30"}},
        {"negative and NaN sizes", false, false, false, false, 0, 0, 0, 0, -1, nan, {}},
        {"everything, in order",
         true,
         true,
         true,
         true,
         1,
         2,
         3,
         4,
         50,
         60,
         {"View 'view'.top == View 'parent'.top + 1", "View 'view'.left == View 'other'.right + 2",
          "View 'view'.bottom == View 'other'.bottom - 3", "View 'view'.right == View 'parent'.right - 4",
          "View 'view'.width == 50", "View 'view'.height == 60"}},
    };
    // A fresh scene per case keeps earlier cases' constraints out of the count below.
    for (const auto& c : cases) {
        Scene s;
        // Translation starts on, so the later check shows anchor turns it off even when it makes
        // no constraint, as in the "nothing given" case.
        ASSERT_TRUE(s.view->translatesAutoresizingMaskIntoConstraints());
        auto made = anchor(*s.view, c.top ? std::optional(s.parent->topAnchor()) : std::nullopt,
                           c.left ? std::optional(s.other->rightAnchor()) : std::nullopt,
                           c.bottom ? std::optional(s.other->bottomAnchor()) : std::nullopt,
                           c.right ? std::optional(s.parent->rightAnchor()) : std::nullopt, c.paddingTop,
                           c.paddingLeft, c.paddingBottom, c.paddingRight, c.width, c.height);
        EXPECT_EQ(describe(made), c.expected) << c.name;
        EXPECT_TRUE(activatedInOrder(made)) << c.name;
        EXPECT_FALSE(s.view->translatesAutoresizingMaskIntoConstraints()) << c.name;
        // Every returned constraint is installed on the parent or on the view itself: together the
        // two lists hold exactly as many as were made, none extra.
        EXPECT_EQ(s.parent->constraints().size() + s.view->constraints().size(), made.size()) << c.name;
    }
}

TEST(LayoutHelpers, CentringAndFilling)
{
    Scene s;
    // A zero offset prints no "+ 0", while 12 on 'other' prints "+ 12"; the parent keeps these in
    // call order, so index 1 is the second call.
    centerXInSuperview(*s.view, 0);
    ASSERT_EQ(s.parent->constraints().size(), 1u);
    EXPECT_EQ(s.parent->constraints()[0]->description(), "View 'view'.centerX == View 'parent'.centerX");
    centerYInSuperview(*s.other, 12);
    EXPECT_EQ(s.parent->constraints()[1]->description(),
              "View 'other'.centerY == View 'parent'.centerY + 12");

    // Without a superview: translation off, nothing made, nothing reported.
    for (auto helper :
         {+[](View& v) { centerXInSuperview(v, 0); }, +[](View& v) { centerYInSuperview(v, 0); },
          +[](View& v) { centerInSuperview(v); }, +[](View& v) { fillSuperview(v); }}) {
        // The unary plus turns each captureless lambda into a plain function pointer, so one
        // initializer list can hold all four; each helper then runs on a new view with no
        // superview.
        auto orphan = View::create();
        helper(*orphan);
        EXPECT_FALSE(orphan->translatesAutoresizingMaskIntoConstraints());
        EXPECT_TRUE(orphan->constraints().empty());
    }

    Scene f;
    // Four constraints, ordered left, right, top, bottom, all without an inset.
    fillSuperview(*f.view);
    EXPECT_EQ(describe(f.parent->constraints()),
              (std::vector<std::string>{
                  "View 'view'.left == View 'parent'.left", "View 'view'.right == View 'parent'.right",
                  "View 'view'.top == View 'parent'.top", "View 'view'.bottom == View 'parent'.bottom"}));
}

TEST(LayoutHelpers, AnchorToAViewOfAnotherHierarchyIsRefused)
{
    Scene s;
    auto stranger = View::create();
    // Designated initializers fill anchor's option struct; a top anchor from a view outside the
    // parent's tree makes anchor throw ConstraintError instead of returning.
    EXPECT_THROW(anchor(*s.view, {.top = stranger->topAnchor()}), ui::ConstraintError);
}

// The gallery's bottom row, laid out as the gallery does it, on a 390 x 844 screen.
TEST(LayoutHelpers, GalleryButtonRow)
{
    auto window = ui::Window::create({0, 0, 390, 844});
    auto root = View::create({0, 0, 390, 844});
    root->setIdentifier("root");
    window->addSubview(root);
    auto make = [&](const char* id) {
        // The starting frame (1, 2, 3, 4) does not survive: every button is constrained, and the
        // frames below come only from the constraints.
        auto b = ui::Button::create(ui::ButtonType::custom, {1, 2, 3, 4});
        b->setIdentifier(id);
        root->addSubview(b);
        return b;
    };
    auto collection = View::create();
    collection->setIdentifier("collection");
    root->addSubview(collection);
    auto save = make("save");
    auto generator = make("generator");
    auto settings = make("settings");
    auto sort = make("sort");
    auto spinner = ui::ActivityIndicator::create();
    spinner->setIdentifier("spinner");
    root->addSubview(spinner);

    // The collection fills root, giving (0, 0, 390, 844).
    anchor(*collection, {.top = root->topAnchor(),
                         .left = root->leftAnchor(),
                         .bottom = root->bottomAnchor(),
                         .right = root->rightAnchor()});
    centerXInSuperview(*save, 0);
    // save: centred and 80 x 80, with its bottom 20 above root's, so x = (390 - 80) / 2 = 155 and
    // y = 844 - 20 - 80 = 744.
    anchor(*save, {.bottom = root->bottomAnchor(), .paddingBottom = 20, .width = 80, .height = 80});
    // generator's right edge is 10 left of save: x = 155 - 10 - 50 = 95, y = 844 - 20 - 50 = 774.
    anchor(*generator, {.bottom = root->bottomAnchor(),
                        .right = save->leftAnchor(),
                        .paddingBottom = 20,
                        .paddingRight = 10,
                        .width = 50,
                        .height = 50});
    // settings' left edge is 10 right of save: x = 155 + 80 + 10 = 245.
    anchor(*settings, {.left = save->rightAnchor(),
                       .bottom = root->bottomAnchor(),
                       .paddingLeft = 10,
                       .paddingBottom = 20,
                       .width = 50,
                       .height = 50});
    // sort's right edge is 5 left of generator: x = 95 - 5 - 50 = 40.
    anchor(*sort, {.bottom = root->bottomAnchor(),
                   .right = generator->leftAnchor(),
                   .paddingBottom = 20,
                   .paddingRight = 5,
                   .width = 50,
                   .height = 50});
    // The spinner gets no size constraint; its 20 x 20 is its own size, centred at (390 - 20) / 2
    // = 185 and (844 - 20) / 2 = 412.
    centerXInSuperview(*spinner, 0);
    centerYInSuperview(*spinner, 0);

    window->layoutIfNeeded();
    EXPECT_EQ(root->recursiveDescription(), "View 'root' (0, 0, 390, 844)\n"
                                            "  View 'collection' (0, 0, 390, 844)\n"
                                            "  Button 'save' (155, 744, 80, 80)\n"
                                            "  Button 'generator' (95, 774, 50, 50)\n"
                                            "  Button 'settings' (245, 774, 50, 50)\n"
                                            "  Button 'sort' (40, 774, 50, 50)\n"
                                            "  ActivityIndicator 'spinner' (185, 412, 20, 20)\n");
    EXPECT_TRUE(window->lastLayoutReport().empty());
}

TEST(LayoutHelpers, ConstraintsFromAFormatGoToTheReceiver)
{
    Scene s;
    auto third = View::create();
    s.parent->addSubview(third);
    // v0, v1 and v2 name the views in list order; the result is five constraints: v0's width of
    // 100, which comes first, plus the joins |-10-v0, v0-v1, v1-v2 and v2-|.
    auto status =
        addConstraintsWithFormat(*s.parent, "H:|-10-[v0(100)]-[v1]-[v2]|", {s.view, s.other, third});
    ASSERT_TRUE(status.ok()) << status.error().message;
    for (const auto& v : {s.view, s.other, third}) {
        EXPECT_FALSE(v->translatesAutoresizingMaskIntoConstraints());
    }
    EXPECT_EQ(s.parent->constraints().size(), 5u);
    EXPECT_EQ(s.parent->constraints().front()->description(), "View 'view'.width == 100");

    // With a list of one view only v0 exists, so "v3" fails at position 4, counting from zero: the
    // 'v' after "H:|[".
    auto refused = addConstraintsWithFormat(*s.parent, "H:|[v3]|", {s.view});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "cannot parse visual format \"H:|[v3]|\" at position 4: no view is named \"v3\"");

    // Views the receiver does not contain: refused, and nothing is added.
    Scene other;
    // The receiver is the child 'view'; its sibling 'other' is not inside it, so the call fails
    // and nothing is added even though v0 is the receiver itself.
    auto outside = addConstraintsWithFormat(*other.view, "V:[v0][v1]", {other.view, other.other});
    ASSERT_FALSE(outside.ok());
    EXPECT_EQ(outside.error().message, "cannot add the constraints of \"V:[v0][v1]\" to View 'view': "
                                       "View 'other' is not inside it");
    EXPECT_TRUE(other.view->constraints().empty());
}
