/*
 * Checks how views report changes and where they draw. The first test applies one change per case
 * to a freshly built window, parent and two labels, then compares each label's content version and
 * the hierarchy versions with those taken before. The second asks each view class whether it draws
 * its own content. The third renders overflowing views at scale 2 and checks that every inked
 * pixel touches the view's declared drawing bounds. PaintingView and BackdropView override draw to
 * serve as subjects.
 */
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "tests/platform/graphics/PixelProbe.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui;
using graphics::Color;

namespace {

// Builds a width x height image at scale 1 with every pixel set to the same packed value; value()
// takes the creation to have succeeded.
graphics::ImagePtr solidImage(int width, int height, std::uint32_t pixel)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), pixel);
    return graphics::Image::create(width, height, 1, pixels).value();
}

class PaintingView : public View {
public:
    using View::View;

protected:
    // Fills the whole requested rect in red; overriding draw is what makes drawsOwnContent true
    // for this class.
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override
    {
        context.setFillColor(Color::rgb(1, 0, 0));
        context.fillRect(rect);
    }
};

// Draws another view's hierarchy, as a blurred backdrop does: the other view's default draw is not its own.
class BackdropView : public View {
public:
    using View::View;
    // A separate 4x4 view whose hierarchy draw renders from inside this view's draw.
    std::shared_ptr<View> backdrop = View::create({0, 0, 4, 4});

protected:
    void draw(graphics::GraphicsContext&, graphics::Rect rect) override
    {
        backdrop->drawViewHierarchy(rect, false);
    }
};

} // namespace

// What each change tells a compositor: the content of the view changed (draw it again), or only how it
// is shown (anything changed under the root).
TEST(ViewDisplay, ChangesMarkContentOrOnlyTheHierarchy)
{
    // Provides the main queue that the animation case steps through with runFor.
    testsupport::VirtualMainQueue main;
    struct Case {
        std::string what;
        std::function<void(View& parent, Label& label, Label& tinted)> change;
        bool labelContent;
        bool tintedContent;
    };
    // labelContent and tintedContent say whether the change must bump each label's content
    // version; every case must bump the root's hierarchy version.
    const std::vector<Case> cases{
        {"moved",
         [](View&, Label& l, Label&) {
             l.setFrame({5, 5, 40, 20});
         },
         false, false},
        {"resized",
         [](View&, Label& l, Label&) {
             // Same origin but a wider frame: a resize needs the content drawn again, while the
             // move above does not.
             l.setFrame({0, 0, 50, 20});
         },
         true, false},
        {"faded", [](View&, Label& l, Label&) { l.setAlpha(0.5); }, false, false},
        {"hidden", [](View&, Label& l, Label&) { l.setHidden(true); }, false, false},
        {"scrolled",
         [](View& p, Label&, Label&) {
             // Moving the parent's bounds origin scrolls its children without touching their
             // content.
             p.setBounds({{0, 7}, p.bounds().size});
         },
         false, false},
        {"new text", [](View&, Label& l, Label&) { l.setText("Other"); }, true, false},
        {"new colour", [](View&, Label& l, Label&) { l.setBackgroundColor(Color::rgb(0, 1, 0)); }, true,
         false},
        {"parent tint, inherited or not",
         [](View& p, Label&, Label&) { p.setTintColor(Color::rgb(1, 0, 1)); }, true, false},
        {"an animation step",
         [](View&, Label& l, Label&) {
             // Running the queue for 0.1 s steps the one-second animation partway; a moving frame
             // alone leaves content unchanged.
             View::animate(1.0, [&] { l.setFrame({30, 0, 40, 20}); });
             dispatch::MainQueue::current().runFor(0.1);
         },
         false, false},
    };
    for (const auto& c : cases) {
        // A fresh hierarchy per case, so versions and animations from one case cannot carry into
        // the next.
        auto root = Window::create({0, 0, 100, 100});
        auto parent = View::create({0, 0, 100, 100});
        auto label = Label::create({0, 0, 40, 20});
        label->setText("Text");
        auto tinted = Label::create({0, 40, 40, 20});
        tinted->setTintColor(Color::rgb(0, 0, 1));
        parent->addSubview(label);
        parent->addSubview(tinted);
        root->addSubview(parent);
        // Layout runs before the versions are captured, so pending layout does not count as the
        // change.
        root->layoutIfNeeded();
        const auto hierarchy = root->hierarchyVersion();
        const auto content = label->contentVersion();
        const auto tintedContent = tinted->contentVersion();

        c.change(*parent, *label, *tinted);
        EXPECT_GT(root->hierarchyVersion(), hierarchy) << c.what;
        // A descendant reports the same hierarchy version as the root once the change is made.
        EXPECT_EQ(label->hierarchyVersion(), root->hierarchyVersion()) << c.what;
        EXPECT_EQ(label->contentVersion() != content, c.labelContent) << c.what;
        EXPECT_EQ(tinted->contentVersion() != tintedContent, c.tintedContent) << c.what;
        // Stops what remains of the animation case before the next case builds its views.
        Animator::cancelAll();
    }
}

TEST(ViewDisplay, ClassesThatKeepTheDefaultDrawDrawNothing)
{
    struct Case {
        std::shared_ptr<View> view;
        bool draws;
    };
    // Only View and Window keep the default draw here; BackdropView counts as drawing even though
    // it draws another view's hierarchy.
    const std::vector<Case> cases{
        {View::create({0, 0, 10, 10}), false},
        {Window::create({0, 0, 10, 10}), false},
        {Label::create({0, 0, 10, 10}), true},
        {ImageView::create({0, 0, 10, 10}), true},
        {std::make_shared<PaintingView>(graphics::Rect{0, 0, 10, 10}), true},
        {std::make_shared<BackdropView>(graphics::Rect{0, 0, 10, 10}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.view->drawsOwnContent(), c.draws) << c.view->className();
        // The probe paints nowhere and leaves no context behind.
        EXPECT_EQ(graphics::currentContext(), nullptr);
    }
}

// A view that tells where it draws keeps to it: every pixel it paints touches its drawing bounds, also
// where text overflows the view.
TEST(ViewDisplay, DrawingBoundsHoldEverythingAViewDraws)
{
    testsupport::VirtualMainQueue main;
    auto image = solidImage(30, 10, 0xff336699u);
    std::vector<std::shared_ptr<View>> views;
    {
        // With an unlimited line count, three lines of text overflow the 6-point-high label.
        auto label = Label::create({0, 0, 80, 6});
        label->setText("Overflowing\nlines of\ntext");
        label->setNumberOfLines(0);
        views.push_back(label);
        auto button = Button::create(ButtonType::system, {0, 0, 90, 30});
        button->setImage(image, ControlState::normal);
        button->setTitle("Tap me", ControlState::normal);
        views.push_back(button);
        auto field = TextField::create({0, 0, 100, 16});
        // The 24-point font is taller than the 16-point field.
        field->setPlaceholder("A placeholder taller than the field");
        field->setFont(graphics::Font("Avenir-Heavy", 24));
        field->setBorderStyle(TextBorderStyle::roundedRect);
        views.push_back(field);
        auto textView = TextView::create({0, 0, 60, 20});
        textView->setText("A long text that runs below the view's bottom edge");
        views.push_back(textView);
        auto fill = ImageView::create({0, 0, 20, 20});
        fill->setImage(image);
        fill->setContentMode(ContentMode::scaleAspectFill);
        views.push_back(fill);
        auto bar = std::make_shared<NavigationBar>();
        bar->setFrame({0, 0, 100, 60});
        bar->setTitle("Title");
        views.push_back(bar);
        auto spinner = ActivityIndicator::create(ActivityIndicatorStyle::large);
        spinner->startAnimating();
        views.push_back(spinner);
    }
    for (const auto& view : views) {
        // A fractional origin makes pixel edges fall between points, so the bounds must hold off
        // the pixel grid too.
        const graphics::Point at{60.5, 70.25};
        view->setFrame({at, view->frame().size});
        auto canvas = View::create({0, 0, 240, 200});
        canvas->addSubview(view);
        canvas->layoutIfNeeded();
        // drawingBounds is in the view's own bounds coordinates; a view that declares none fails
        // here.
        const auto drawing = view->drawingBounds();
        ASSERT_TRUE(drawing) << view->className();
        // Subviews (the bar's title and back control) draw for themselves.
        for (const auto& child : std::vector<std::shared_ptr<View>>(view->subviews())) {
            // Iterates a copy of the subview list, since each removal changes the view's own list.
            child->removeFromSuperview();
        }
        // Moves the drawing bounds into canvas coordinates by the frame origin minus the bounds
        // origin; with bounds at 0,0 a rect at 0,0 lands at 60.5,70.25.
        const auto allowed = drawing->offsetBy(at.x - view->bounds().minX(), at.y - view->bounds().minY());
        // At scale 2 each pixel is half a point wide.
        constexpr double scale = 2;
        graphics::beginImageContext(canvas->bounds().size, false, scale);
        ViewRenderer::render(*canvas, graphics::currentContext());
        auto frame = graphics::imageFromCurrentContext();
        graphics::endImageContext();
        const auto inked = graphicstest::inkedPixels(*frame);
        for (const auto& [x, y] : inked) {
            // Pixel (x,y) covers the half-point square from x/2,y/2; touching the allowed rect is
            // enough, so antialiased edges pass.
            const graphics::Rect pixel(x / scale, y / scale, 1 / scale, 1 / scale);
            ASSERT_TRUE(pixel.intersects(allowed)) << view->className() << " at " << x << "," << y;
        }
        // Each view must ink something, so the loop above cannot pass vacuously.
        EXPECT_FALSE(inked.empty()) << view->className();
    }
}
