/*
 * Renders small view trees into bitmaps with ViewRenderer and checks single pixels against
 * expected colours, covering alpha, hiding, clipping, rounded corners and borders, image content
 * modes, label text, transitions and in-flight animations. The render helper opens an image
 * context, renders the root into it, captures the image and closes the context, so no context
 * stays current after it returns. Tests that animate create a VirtualMainQueue and advance it with
 * runFor, so the drawn presentation values are sampled at exact points in time.
 */
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ui;
using graphics::Color;

namespace {

// Allowed per-channel difference, about 5 of 255, which leaves room for rounding and blending.
constexpr double tolerance = 0.02;

void expectColor(const graphics::Image& image, int x, int y, Color expected, const char* what)
{
    const Color c = image.colorAt(x, y);
    EXPECT_NEAR(c.alpha, expected.alpha, tolerance) << what << " at " << x << "," << y;
    // A fully transparent pixel's red, green and blue carry no meaning, so only alpha is compared
    // when the expected colour is clear.
    if (expected.alpha > 0) {
        EXPECT_NEAR(c.red, expected.red, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(c.green, expected.green, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(c.blue, expected.blue, tolerance) << what << " at " << x << "," << y;
    }
}

// Renders `root` at scale 1 into a fresh image.
graphics::ImagePtr render(View& root)
{
    // Opaque is false, so pixels that no view covers stay transparent; the context is closed
    // before returning, which LookOfViews relies on when it checks that no context remains
    // current.
    graphics::beginImageContext(root.bounds().size, false, 1);
    ViewRenderer::render(root, graphics::currentContext());
    auto image = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    return image;
}

// A 2 x 2 image: the stored first row red, the second blue.
graphics::ImagePtr redOverBlue()
{
    const std::vector<std::uint32_t> pixels{0xffff0000u, 0xffff0000u, 0xff0000ffu, 0xff0000ffu};
    return graphics::Image::create(2, 2, 1, pixels).value();
}

// Paints through the context the stack makes current, as a gradient label does.
class CurrentContextView : public View {
public:
    using View::View;
    bool sawContext = false;

protected:
    // Sets sawContext only when the current context is the very one passed in; with no current
    // context it stays false and nothing is painted. The 4 x 4 green square starts at the rect's
    // origin.
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override
    {
        auto current = graphics::currentContext();
        sawContext = current.get() == &context;
        if (current) {
            current->setFillColor(Color::rgb(0, 1, 0));
            current->fillRect({rect.minX(), rect.minY(), 4, 4});
        }
    }
};

} // namespace

TEST(ViewRenderer, LookOfViews)
{
    testsupport::VirtualMainQueue main;
    auto root = View::create({0, 0, 60, 60});
    root->setBackgroundColor(Color::whiteColor());

    auto translucent = View::create({0, 0, 10, 10});
    translucent->setBackgroundColor(Color::rgb(1, 0, 0));
    // At alpha 0.5 over white, red (1, 0, 0) blends to (1, 0.5, 0.5), which the first probe
    // expects.
    translucent->setAlpha(0.5);
    root->addSubview(translucent);

    auto hidden = View::create({10, 0, 10, 10});
    hidden->setBackgroundColor(Color::blackColor());
    hidden->setHidden(true);
    root->addSubview(hidden);

    auto clipper = View::create({20, 0, 10, 10});
    clipper->setClipsToBounds(true);
    // The 20 x 20 child overhangs its 10 x 10 clipping parent, so only the part inside x 20..30, y
    // 0..10 may show: (25, 5) is black while (25, 15) stays white.
    auto overflow = View::create({0, 0, 20, 20});
    overflow->setBackgroundColor(Color::blackColor());
    clipper->addSubview(overflow);
    root->addSubview(clipper);

    auto rounded = View::create({0, 20, 20, 20});
    rounded->setBackgroundColor(Color::rgb(0, 0, 1));
    // A radius of half the 20-point side rounds the corners away, so the frame's corner (0, 20)
    // stays white, while (10, 21) lies 1 point inside the top edge, within the 2-point border.
    rounded->setCornerRadius(10);
    rounded->setBorderWidth(2);
    rounded->setBorderColor(Color::blackColor());
    root->addSubview(rounded);

    auto custom = std::make_shared<CurrentContextView>(graphics::Rect{40, 40, 10, 10});
    root->addSubview(custom);

    auto image = render(*root);
    ASSERT_TRUE(image);
    expectColor(*image, 5, 5, Color::rgb(1, 0.5, 0.5), "half red over white");
    expectColor(*image, 15, 5, Color::whiteColor(), "hidden view");
    expectColor(*image, 25, 5, Color::blackColor(), "inside the clip");
    expectColor(*image, 25, 15, Color::whiteColor(), "clipped away");
    expectColor(*image, 10, 30, Color::rgb(0, 0, 1), "rounded view's middle");
    expectColor(*image, 0, 20, Color::whiteColor(), "rounded corner");
    expectColor(*image, 10, 21, Color::blackColor(), "border");
    expectColor(*image, 41, 41, Color::rgb(0, 1, 0), "own draw through the current context");
    EXPECT_TRUE(custom->sawContext);
    // Rendering clears the display flags of the whole tree, and render left no context current.
    EXPECT_FALSE(root->hierarchyNeedsDisplay());
    EXPECT_EQ(graphics::currentContext(), nullptr);
}

TEST(ViewRenderer, ImageViewsDrawUprightByContentMode)
{
    struct Case {
        ContentMode mode;
        graphics::Rect frame;
        int probeX, probeY;
        Color expected;
        const char* what;
    };
    // The 2 x 2 image in a 10 x 20 root: aspect fit scales it to 10 x 10 centred vertically,
    // leaving white for y 0..5 and red for y 5..10; aspect fill scales it to 20 x 20, so red
    // covers the top half; center keeps it 2 x 2 at 4..6, with its red first row at y 4..5.
    const std::vector<Case> cases{
        {ContentMode::scaleToFill, {0, 0, 10, 10}, 5, 1, Color::rgb(1, 0, 0), "first row on top"},
        {ContentMode::scaleToFill, {0, 0, 10, 10}, 5, 8, Color::rgb(0, 0, 1), "second row below"},
        {ContentMode::scaleAspectFit, {0, 0, 10, 20}, 5, 2, Color::whiteColor(), "fit leaves a band"},
        {ContentMode::scaleAspectFit, {0, 0, 10, 20}, 5, 6, Color::rgb(1, 0, 0), "fit: red half"},
        {ContentMode::scaleAspectFill, {0, 0, 10, 20}, 1, 2, Color::rgb(1, 0, 0), "fill covers"},
        {ContentMode::center, {0, 0, 10, 10}, 1, 1, Color::whiteColor(), "centre keeps the size"},
        {ContentMode::center, {0, 0, 10, 10}, 4, 4, Color::rgb(1, 0, 0), "centre: red row"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh white root, so earlier cases leave nothing behind.
        auto root = View::create({0, 0, 10, 20});
        root->setBackgroundColor(Color::whiteColor());
        auto imageView = ImageView::create(c.frame);
        imageView->setImage(redOverBlue());
        imageView->setContentMode(c.mode);
        root->addSubview(imageView);
        auto image = render(*root);
        expectColor(*image, c.probeX, c.probeY, c.expected, c.what);
    }
}

TEST(ViewRenderer, LabelTextIsDrawnInItsColour)
{
    auto root = View::create({0, 0, 120, 40});
    auto label = Label::create({0, 0, 120, 40});
    label->setText("MMMM");
    label->setFont(graphics::Font("Helvetica-Bold", 30));
    label->setTextColor(Color::rgb(1, 0, 0));
    label->setTextAlignment(graphics::TextAlignment::center);
    root->addSubview(label);
    auto image = render(*root);
    int red = 0;
    int other = 0;
    // Counts opaque pixels only, so the partly transparent edges of glyphs are ignored; every
    // opaque pixel must be pure red, and there must be more than 100 of them.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            const auto c = image->colorAt(x, y);
            if (c.alpha > 0.9) {
                (c.red > 0.9 && c.green < 0.1 ? red : other)++;
            }
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0);
    EXPECT_GT(label->intrinsicContentSize().width, 40);
}

TEST(ViewRenderer, CrossDissolveBlendsOldAndNewContent)
{
    testsupport::VirtualMainQueue main;
    auto root = View::create({0, 0, 10, 10});
    auto box = View::create({0, 0, 10, 10});
    box->setBackgroundColor(Color::rgb(1, 0, 0));
    root->addSubview(box);

    // With a linear curve over 1 second, the colour at time t is (1 - t) red plus t blue: after
    // 0.25 s it is (0.75, 0, 0.25), after 0.75 s it is (0.25, 0, 0.75), and at 1 s it is plain
    // blue.
    View::transition(box, 1.0, transitionCrossDissolve | animationCurveLinear,
                     [&] { box->setBackgroundColor(Color::rgb(0, 0, 1)); });
    main.runFor(0.25);
    expectColor(*render(*root), 5, 5, Color::rgb(0.75, 0, 0.25), "a quarter in");
    main.runFor(0.5);
    expectColor(*render(*root), 5, 5, Color::rgb(0.25, 0, 0.75), "three quarters in");
    main.runFor(0.25);
    expectColor(*render(*root), 5, 5, Color::rgb(0, 0, 1), "done");
}

TEST(ViewRenderer, CurlUpUncoversTheNewContentFromTheBottom)
{
    testsupport::VirtualMainQueue main;
    auto root = View::create({0, 0, 10, 20});
    auto box = View::create({0, 0, 10, 20});
    box->setBackgroundColor(Color::rgb(1, 0, 0));
    root->addSubview(box);
    View::transition(box, 1.0, transitionCurlUp | animationCurveLinear,
                     [&] { box->setBackgroundColor(Color::rgb(0, 0, 1)); });
    // Half way through the curl, the old red page still covers the top near y 2, while the new
    // blue content shows near the bottom at y 17.
    main.runFor(0.5);
    auto image = render(*root);
    expectColor(*image, 5, 2, Color::rgb(1, 0, 0), "old page still on top");
    expectColor(*image, 5, 17, Color::rgb(0, 0, 1), "new content below");
    // Cancels the transition left running at its midpoint, since this test never lets it finish.
    Animator::cancelAll();
}

TEST(ViewRenderer, PresentationValuesAreWhatIsDrawn)
{
    testsupport::VirtualMainQueue main;
    auto root = View::create({0, 0, 20, 10});
    root->setBackgroundColor(Color::whiteColor());
    auto box = View::create({0, 0, 10, 10});
    box->setBackgroundColor(Color::blackColor());
    root->addSubview(box);
    // The model frame changes at once, but the drawing follows the presentation value: 0.5 s into
    // a linear 1-second move from x 0 to x 10, the box covers x 5..15, so x 2 is white, x 7 black
    // and x 17 white.
    View::animate(1.0, 0.0, animationCurveLinear, [&] { box->setFrame({10, 0, 10, 10}); });
    main.runFor(0.5);
    auto image = render(*root);
    expectColor(*image, 2, 5, Color::whiteColor(), "left behind");
    expectColor(*image, 7, 5, Color::blackColor(), "half way");
    expectColor(*image, 17, 5, Color::whiteColor(), "not there yet");
    // Lets the remaining half of the animation run out before the queue goes away.
    main.runUntilIdle();
}

TEST(ViewRenderer, DrawViewHierarchyIntoAnImageContext)
{
    auto canvas = View::create({30, 40, 4, 2});
    canvas->setBackgroundColor(Color::rgb(0, 1, 0));
    // A fresh activity indicator starts hidden, shows while animating and hides again when
    // stopped.
    auto spinner = ActivityIndicator::create();
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    EXPECT_FALSE(canvas->drawViewHierarchy(canvas->bounds(), true)); // no current context
    // A 4 x 2 point context at scale 2 yields 8 x 4 pixels, which the size checks confirm.
    graphics::beginImageContext(canvas->frame().size, false, 2);
    EXPECT_TRUE(canvas->drawViewHierarchy(canvas->bounds(), true));
    auto image = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 8);
    EXPECT_EQ(image->pixelHeight(), 4);
    // The frame's origin does not move the drawing: the view fills the image.
    expectColor(*image, 0, 0, Color::rgb(0, 1, 0), "top left");
    expectColor(*image, 7, 3, Color::rgb(0, 1, 0), "bottom right");
}

// Code may call a view's draw directly: it then draws into whatever context is current, or nowhere.
TEST(ViewRenderer, DirectDrawUsesTheCurrentContextOrNone)
{
    auto view = std::make_shared<CurrentContextView>(graphics::Rect{0, 0, 8, 8});
    // No context is current yet, so draw finds none: sawContext stays false and nothing is
    // painted.
    view->drawRect(view->bounds());
    EXPECT_FALSE(view->sawContext);
    EXPECT_EQ(graphics::currentContext(), nullptr);

    graphics::beginImageContext({8, 8}, false, 1);
    view->drawRect(view->bounds());
    auto image = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    EXPECT_TRUE(view->sawContext);
    expectColor(*image, 1, 1, Color::rgb(0, 1, 0), "drawn into the current context");
    // Only the 4 x 4 square at the origin is painted; (6, 6) stays transparent, so only its alpha
    // is compared.
    expectColor(*image, 6, 6, Color::clearColor(), "nothing else");
}
