/*
 * Tests the constraint-based layout solver and the autoresizing mask. Constraints are made from
 * view anchors and activated in groups. A call to layoutIfNeeded on the window solves every frame,
 * and the results are checked through the text of recursiveDescription and through
 * lastLayoutReport, which lists unresolved parts and conflicting constraints. Further tests check
 * where activation installs a constraint, what leaving the hierarchy deactivates, when activation
 * is refused with ConstraintError, and how NaN constants are reported. Screen gives each test a
 * 390 x 844 window holding a view named 'root' of the same size.
 */
#include "platform/foundation/Console.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace ui;
using graphics::Rect;

namespace {

graphics::ImagePtr blankImage(int width, int height)
{
    // Every pixel gets the same value. Only the image's size matters here, as a button's or image
    // view's intrinsic content size.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0xff808080u);
    // value() unwraps the created image, and the callers only pass positive sizes.
    return graphics::Image::create(width, height, 1, pixels).value();
}

// Sets the identifier that descriptions and reports print as 'name', adds the view, and returns it
// with its own type so it can be configured further.
template <typename T>
std::shared_ptr<T> add(View& parent, const std::string& identifier, std::shared_ptr<T> view)
{
    view->setIdentifier(identifier);
    parent.addSubview(view);
    return view;
}

// Lets a brace list of constraints be passed straight to Constraint::activate.
void activate(std::initializer_list<std::shared_ptr<Constraint>> constraints)
{
    Constraint::activate(constraints);
}

// The window and the root share the 390 x 844 frame, so root coordinates and window coordinates
// coincide.
struct Screen {
    std::shared_ptr<Window> window = Window::create({0, 0, 390, 844});
    std::shared_ptr<View> root = View::create({0, 0, 390, 844});
    Screen()
    {
        root->setIdentifier("root");
        window->addSubview(root);
    }
};

} // namespace

// The settings screen's column: the middle button is centred, the others hang off it at 7 points, and
// every button's height comes from its content (a 10 x 40 image here).
TEST(LayoutSolver, SettingsColumnTakesHeightsFromContent)
{
    Screen s;
    auto& v = *s.root;
    auto button = [&](const std::string& id) {
        auto b = add(v, id, Button::create(ButtonType::custom));
        b->setImage(blankImage(10, 40), ControlState::normal);
        // Turning translation off lets constraints place the button. Its height, 40, then comes
        // from the 10 x 40 image.
        b->setTranslatesAutoresizingMaskIntoConstraints(false);
        return b;
    };
    auto terms = button("terms");
    auto contact = button("contact");
    auto instructions = button("instructions");
    auto tell = button("tell");
    auto live = button("live");
    // The close button has no image, so both of its sizes are fixed by constraints below.
    auto close = add(v, "close", Button::create());
    close->setTranslatesAutoresizingMaskIntoConstraints(false);

    // Centring the 40-point-tall button in 844 gives y = (844 - 40) / 2 = 402. Insets of 5 on both
    // sides give x = 5 and width 390 - 10 = 380.
    activate({instructions->centerYAnchor().constraintEqualToAnchor(v.centerYAnchor()),
              instructions->leftAnchor().constraintEqualToAnchor(v.leftAnchor(), 5),
              instructions->rightAnchor().constraintEqualToAnchor(v.rightAnchor(), -5)});
    // contact sits 7 above instructions at 402 - 7 - 40 = 355, and terms 7 above that at 355 - 7 -
    // 40 = 308.
    activate({terms->leftAnchor().constraintEqualToAnchor(instructions->leftAnchor()),
              terms->rightAnchor().constraintEqualToAnchor(instructions->rightAnchor()),
              terms->bottomAnchor().constraintEqualToAnchor(contact->topAnchor(), -7)});
    activate({contact->leftAnchor().constraintEqualToAnchor(instructions->leftAnchor()),
              contact->rightAnchor().constraintEqualToAnchor(instructions->rightAnchor()),
              contact->bottomAnchor().constraintEqualToAnchor(instructions->topAnchor(), -7)});
    // tell starts 7 below the instructions' bottom, at 442 + 7 = 449, and live at 449 + 40 + 7 =
    // 496.
    activate({tell->topAnchor().constraintEqualToAnchor(instructions->bottomAnchor(), 7),
              tell->leftAnchor().constraintEqualToAnchor(instructions->leftAnchor()),
              tell->rightAnchor().constraintEqualToAnchor(instructions->rightAnchor())});
    activate({live->topAnchor().constraintEqualToAnchor(tell->bottomAnchor(), 7),
              live->leftAnchor().constraintEqualToAnchor(instructions->leftAnchor()),
              live->rightAnchor().constraintEqualToAnchor(instructions->rightAnchor())});
    activate({close->topAnchor().constraintEqualToAnchor(v.topAnchor(), 60),
              close->leftAnchor().constraintEqualToAnchor(v.leftAnchor(), 15),
              close->widthAnchor().constraintEqualToConstant(46),
              close->heightAnchor().constraintEqualToConstant(30)});

    s.window->layoutIfNeeded();

    EXPECT_EQ(s.window->recursiveDescription(), "Window (0, 0, 390, 844)\n"
                                                "  View 'root' (0, 0, 390, 844)\n"
                                                "    Button 'terms' (5, 308, 380, 40)\n"
                                                "    Button 'contact' (5, 355, 380, 40)\n"
                                                "    Button 'instructions' (5, 402, 380, 40)\n"
                                                "    Button 'tell' (5, 449, 380, 40)\n"
                                                "    Button 'live' (5, 496, 380, 40)\n"
                                                "    Button 'close' (15, 60, 46, 30)\n");
    // An empty report means nothing was left unresolved or in conflict.
    EXPECT_TRUE(s.window->lastLayoutReport().empty());
}

// Constraints relate views in the root's coordinates, while frames are relative to each superview;
// a view that still translates its mask keeps its frame and moves with its constrained parent.
TEST(LayoutSolver, NestedViewsAndTranslatingViews)
{
    Screen s;
    auto panel = add(*s.root, "panel", View::create());
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The badge keeps translating its mask, so it keeps its frame (3, 4, 10, 10) inside the panel.
    auto badge = add(*panel, "badge", View::create({3, 4, 10, 10})); // translates its mask
    auto icon = add(*panel, "icon", ImageView::create());
    icon->setImage(blankImage(24, 12));
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto caption = add(*s.root, "caption", View::create());
    caption->setTranslatesAutoresizingMaskIntoConstraints(false);

    activate({panel->topAnchor().constraintEqualToAnchor(s.root->topAnchor(), 100),
              panel->leadingAnchor().constraintEqualToAnchor(s.root->leadingAnchor(), 20),
              panel->trailingAnchor().constraintEqualToAnchor(s.root->trailingAnchor(), -20),
              panel->heightAnchor().constraintEqualToConstant(200),
              // icon: centred in the panel at its intrinsic size
              icon->centerXAnchor().constraintEqualToAnchor(panel->centerXAnchor()),
              icon->centerYAnchor().constraintEqualToAnchor(panel->centerYAnchor()),
              // caption: under the icon, across the badge's right edge to the screen's right edge
              caption->topAnchor().constraintEqualToAnchor(icon->bottomAnchor(), 8),
              caption->leftAnchor().constraintEqualToAnchor(badge->rightAnchor()),
              caption->rightAnchor().constraintEqualToAnchor(s.root->rightAnchor()),
              caption->heightAnchor().constraintEqualToAnchor(icon->heightAnchor(), 1)});

    s.window->layoutIfNeeded();

    // The panel spans x 20 to 370 and y 100 to 300. The 24 x 12 icon centred at root (195, 200)
    // has its top-left at (183, 194), which is (163, 94) in the panel. The caption's top is 206 +
    // 8 = 214. Its left is the badge's right edge in the root, 20 + 3 + 10 = 33, so its width is
    // 390 - 33 = 357. Its height is the icon's 12 plus 1.
    EXPECT_EQ(s.root->recursiveDescription(), "View 'root' (0, 0, 390, 844)\n"
                                              "  View 'panel' (20, 100, 350, 200)\n"
                                              "    View 'badge' (3, 4, 10, 10)\n"
                                              "    ImageView 'icon' (163, 94, 24, 12)\n"
                                              "  View 'caption' (33, 214, 357, 13)\n");
    EXPECT_TRUE(s.window->lastLayoutReport().empty());
}

// A superview set from 400 x 300 to 600 x 500 (200 more each way) moves a subview at (100, 50, 200, 100):
// the flexible parts of each axis share the 200 points in proportion to their lengths.
TEST(View, AutoresizingMaskSharesTheSuperviewsNewSizeAmongTheFlexibleParts)
{
    struct Case {
        const char* what;
        AutoresizingMask mask;
        Rect expected;
        // Only the last case turns translation off, which must make the mask have no effect.
        bool translates = true;
    };
    // Worked shares: with only the left margin flexible it takes all 200, so x = 300. Margins 100
    // and 100 take 100 each, so x = 200. Margins and width of 100, 200 and 100 split 200 as 50,
    // 100 and 50. A top of 50 and a height of 100 split 200 as 200/3 and 400/3.
    const Case cases[] = {
        {"fixed", 0, {100, 50, 200, 100}},
        {"top right corner",
         autoresizingFlexibleLeftMargin | autoresizingFlexibleBottomMargin,
         {300, 50, 200, 100}},
        {"stretched", autoresizingFlexibleWidth | autoresizingFlexibleHeight, {100, 50, 400, 300}},
        {"centred across",
         autoresizingFlexibleLeftMargin | autoresizingFlexibleRightMargin,
         {200, 50, 200, 100}},
        {"everything across",
         autoresizingFlexibleLeftMargin | autoresizingFlexibleWidth | autoresizingFlexibleRightMargin,
         {150, 50, 300, 100}},
        {"top and height",
         autoresizingFlexibleTopMargin | autoresizingFlexibleHeight,
         {100, 50 + 200.0 / 3, 200, 100 + 400.0 / 3}},
        {"placed by constraints", autoresizingFlexibleLeftMargin, {100, 50, 200, 100}, false},
    };
    for (const Case& c : cases) {
        auto parent = View::create({0, 0, 400, 300});
        auto child = add(*parent, "child", View::create({100, 50, 200, 100}));
        child->setAutoresizingMask(c.mask);
        child->setTranslatesAutoresizingMaskIntoConstraints(c.translates);
        // The new origin (10, 10) does not move the child. Only the change in size is shared out.
        parent->setFrame({10, 10, 600, 500});
        const Rect frame = child->frame();
        EXPECT_NEAR(frame.minX(), c.expected.minX(), 1e-9) << c.what;
        EXPECT_NEAR(frame.minY(), c.expected.minY(), 1e-9) << c.what;
        EXPECT_NEAR(frame.width(), c.expected.width(), 1e-9) << c.what;
        EXPECT_NEAR(frame.height(), c.expected.height(), 1e-9) << c.what;
    }

    // A superview that had no size yet gives no margins to keep.
    auto unsized = View::create();
    // Both the left and top margins are flexible here, yet the child must stay at (100, 50).
    auto child = add(*unsized, "child", View::create({100, 50, 200, 100}));
    child->setAutoresizingMask(autoresizingFlexibleLeftMargin | autoresizingFlexibleTopMargin);
    unsized->setFrame({0, 0, 600, 500});
    EXPECT_EQ(child->frame(), (Rect{100, 50, 200, 100}));
}

TEST(LayoutSolver, UnresolvedViewKeepsItsFrameAndIsReported)
{
    Screen s;
    auto loose = add(*s.root, "loose", View::create({7, 9, 30, 40}));
    loose->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Only the horizontal position is constrained. Width, height and vertical position have no
    // source.
    loose->leftAnchor().constraintEqualToAnchor(s.root->leftAnchor(), 50)->setActive(true);

    foundation::Console::Capture console;
    s.window->layoutIfNeeded();

    // The constrained x of 50 is applied, and the other three values come from the old frame.
    EXPECT_EQ(loose->frame(), Rect(50, 9, 30, 40));
    const auto& report = s.window->lastLayoutReport();
    EXPECT_EQ(report.unresolved,
              (std::vector<std::string>{"View 'loose': horizontal size", "View 'loose': vertical size",
                                        "View 'loose': vertical position"}));
    // Each unresolved part is printed with a note that the frame was kept. This checks the
    // horizontal size line.
    EXPECT_TRUE(console.contains("layout: unresolved View 'loose': horizontal size; the frame was kept"));

    // The same report again is not printed again.
    console.clear();
    // Forcing a second layout produces the same report, which must not be printed again.
    s.window->setNeedsLayout();
    s.window->layoutIfNeeded();
    EXPECT_TRUE(console.lines().empty());
}

TEST(LayoutSolver, ContradictingConstraintIsReportedAndTheFirstValueKept)
{
    Screen s;
    auto box = add(*s.root, "box", View::create());
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Two width constraints disagree. The one activated first, 100, wins, and the later 120 is the
    // one reported.
    activate({box->topAnchor().constraintEqualToAnchor(s.root->topAnchor(), 10),
              box->leftAnchor().constraintEqualToAnchor(s.root->leftAnchor(), 10),
              box->widthAnchor().constraintEqualToConstant(100),
              box->heightAnchor().constraintEqualToConstant(20),
              box->widthAnchor().constraintEqualToConstant(120)});

    s.window->layoutIfNeeded();

    EXPECT_EQ(box->frame(), Rect(10, 10, 100, 20));
    EXPECT_EQ(s.window->lastLayoutReport().conflicts, std::vector<std::string>{"View 'box'.width == 120"});
}

TEST(Constraint, ActivationInstallsInNearestCommonAncestorInOrder)
{
    Screen s;
    auto a = add(*s.root, "a", View::create());
    auto holder = add(*s.root, "holder", View::create());
    auto b = add(*holder, "b", View::create());

    // The first constraint joins b, inside holder, with a, directly under root. The second
    // involves only b. The third joins b with its own superview.
    auto first = b->topAnchor().constraintEqualToAnchor(a->bottomAnchor(), 8);
    auto second = b->widthAnchor().constraintEqualToConstant(10);
    auto third = b->leftAnchor().constraintEqualToAnchor(holder->leftAnchor());
    EXPECT_FALSE(first->isActive());
    Constraint::activate({first, second, third});

    // Each constraint goes to the nearest view that contains all of its views: root for a and b, b
    // for a constraint on b alone, and holder for b and holder.
    EXPECT_EQ(first->installedIn(), s.root);
    EXPECT_EQ(second->installedIn(), b);
    EXPECT_EQ(third->installedIn(), holder);
    // Activation numbers rise in the order the list was given, which is what "first value kept" in
    // conflicts depends on.
    EXPECT_LT(first->activationNumber(), second->activationNumber());
    EXPECT_LT(second->activationNumber(), third->activationNumber());
    EXPECT_EQ(first->description(), "View 'b'.top == View 'a'.bottom + 8");

    // Leaving the hierarchy takes the constraints that reach outside along; inner ones stay.
    b->removeFromSuperview();
    // Both constraints that reach outside b are deactivated. The width constraint installed in b
    // itself survives the move.
    EXPECT_FALSE(first->isActive());
    EXPECT_FALSE(third->isActive());
    EXPECT_TRUE(second->isActive());
}

TEST(Constraint, ActivationWithoutCommonAncestorIsRefused)
{
    auto lonely = View::create();
    lonely->setIdentifier("lonely");
    auto other = View::create();
    other->setIdentifier("other");
    auto constraint = lonely->topAnchor().constraintEqualToAnchor(other->topAnchor());

    try {
        // The two views share no ancestor, so activation must throw. Reaching the FAIL line means
        // it did not.
        constraint->setActive(true);
        FAIL() << "activation succeeded";
    } catch (const ConstraintError& error) {
        EXPECT_STREQ(error.what(), "cannot activate constraint View 'lonely'.top == View 'other'.top: "
                                   "its views have no common ancestor");
    }
    // The failed activation leaves the constraint inactive and installs it in neither view.
    EXPECT_FALSE(constraint->isActive());
    EXPECT_TRUE(lonely->constraints().empty());
    EXPECT_TRUE(other->constraints().empty());

    // Installing in a view that does not hold both is refused as well.
    auto parent = View::create();
    parent->addSubview(lonely);
    // The parent contains lonely but not other, so installing the constraint there directly also
    // throws.
    EXPECT_THROW(parent->addConstraint(constraint), ConstraintError);
}

// A size that is not a number fixes nothing: the constraint is reported and the view keeps its frame.
TEST(LayoutSolver, NotANumberIsRefused)
{
    Screen s;
    auto box = add(*s.root, "box", View::create({1, 2, 3, 4}));
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The NaN top and NaN width are both refused and reported, while the left and height
    // constraints still apply.
    activate({box->topAnchor().constraintEqualToAnchor(s.root->topAnchor(), std::nan("")),
              box->leftAnchor().constraintEqualToAnchor(s.root->leftAnchor(), 10),
              box->widthAnchor().constraintEqualToConstant(std::nan("")),
              box->heightAnchor().constraintEqualToConstant(20)});
    s.window->layoutIfNeeded();
    // x = 10 and height = 20 come from the valid constraints. y = 2 and width = 3 stay from the
    // old frame.
    EXPECT_EQ(box->frame(), Rect(10, 2, 3, 20));
    // A NaN constant is printed as nan in the constraint's description.
    EXPECT_EQ(
        s.window->lastLayoutReport().conflicts,
        (std::vector<std::string>{"View 'box'.top == View 'root'.top + nan", "View 'box'.width == nan"}));
}
