/*
 * Checks that a Compositor, which keeps its own state from one compose call to the next and paints
 * into the same frame bitmap each time, ends up with the pixels a fresh ViewRenderer pass over
 * black would give, within a small per-channel tolerance. Each scene builds views inside a window
 * and returns steps. For each step the virtual main queue's clock moves, the change runs, the
 * compositor composes, and the frame is compared with a full redraw. Two more tests check the
 * damage region and needsFrame after single changes, and use CountingView's draw count to show
 * when a kept drawing is reused and when it is drawn again.
 */
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui;
using graphics::Bitmap;
using graphics::Color;
using graphics::PixelRect;

namespace {

// Device pixels per point; a 60 by 40 window becomes a 180 by 120 frame, and a move of 1 / scale
// points is exactly one device pixel.
constexpr double scale = 3;
// Two ways of painting the same thing meet in 8 bits at different moments; edges of scaled images are
// sampled with a fixed-point position that depends on where the drawing starts.
constexpr int rounding = 3;

// The size is the root's bounds times scale, rounded. The pixels are left uninitialized, so the
// comparison in FramesMatchAFullRedraw passes only if the compositor's first compose writes every
// pixel of the frame.
std::shared_ptr<Bitmap> frameFor(const View& root)
{
    const auto size = root.bounds().size;
    return Bitmap::create(int(std::lround(size.width * scale)), int(std::lround(size.height * scale)),
                          Bitmap::Fill::uninitialized)
        .value();
}

// The hierarchy drawn whole by the display pass over black: what the compositor must match.
std::shared_ptr<Bitmap> fullRedraw(View& root)
{
    auto frame = frameFor(root);
    // Opaque black, with alpha in the top byte, the same packing photo uses; the reference is
    // drawn over this.
    for (int y = 0; y < frame->height(); ++y) {
        std::fill(frame->row(y), frame->row(y) + frame->width(), 0xff000000u);
    }
    // Draws the whole hierarchy at the same scale, with no state kept between calls, so this is
    // the reference each composed frame must match.
    ViewRenderer::render(root, graphics::GraphicsContext::create(frame, scale));
    return frame;
}

// When the bitmaps are identical, largest stays 0 and x, y stay -1, because only a difference
// above the current largest is recorded.
struct Difference {
    int largest = 0;
    int x = -1;
    int y = -1;
};

// Walks a's width and height, so b must be at least as large; frames here always come from
// frameFor on the same window. The shifts take alpha, red, green, then blue. Because only a
// strictly larger gap replaces the record, ties keep the first pixel in row order. For example,
// 0xff102030 against 0xff102333 gives 3 in green and then 3 in blue, and green's position is kept.
Difference compare(const Bitmap& a, const Bitmap& b)
{
    Difference difference;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : {24, 16, 8, 0}) {
                const int d =
                    std::abs(int((a.pixel(x, y) >> shift) & 0xff) - int((b.pixel(x, y) >> shift) & 0xff));
                if (d > difference.largest) {
                    difference = {d, x, y};
                }
            }
        }
    }
    return difference;
}

// Builds a gradient whose colour is already multiplied by alpha. Red grows with x, green grows
// with y, and blue is half of alpha, so no channel is ever above alpha. When the image is not
// opaque, alpha ramps across x: for width 40 it is 64 at x 0 and 255 at x 39.
graphics::ImagePtr photo(int width, int height, double imageScale, bool opaque)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // max(1, width - 1) keeps a one-pixel-wide image from dividing by zero; the whole
            // column then takes the x = 0 values.
            const std::uint32_t a = opaque ? 255 : std::uint32_t(64 + 191 * x / std::max(1, width - 1));
            const std::uint32_t r = std::uint32_t(255 * x / std::max(1, width - 1)) * a / 255;
            const std::uint32_t g = std::uint32_t(255 * y / std::max(1, height - 1)) * a / 255;
            pixels.push_back(a << 24 | r << 16 | g << 8 | (a / 2));
        }
    }
    // Wraps the created image's bitmap again so the opaque flag goes with it. value() assumes
    // creation succeeded.
    return graphics::Image::withBitmap(
        graphics::Image::create(width, height, imageScale, pixels).value()->bitmap(), imageScale, opaque);
}

std::shared_ptr<View> box(graphics::Rect frame, Color color)
{
    auto view = View::create(frame);
    view->setBackgroundColor(color);
    return view;
}

std::shared_ptr<Label> label(graphics::Rect frame, const std::string& text)
{
    auto l = Label::create(frame);
    l->setText(text);
    l->setFont(graphics::Font("Avenir-Heavy", 9));
    l->setTextColor(Color::whiteColor());
    return l;
}

// Counts its own drawing.
class CountingView : public View {
public:
    using View::View;
    // Incremented by each draw call, so a test can tell a drawing the compositor reused from one
    // it asked for again.
    int draws = 0;
    // Reports the whole bounds as where it draws.
    std::optional<graphics::Rect> drawingBounds() const override { return bounds(); }

protected:
    // Fills an orange ellipse in the rect it is given, so a drawing that is kept when it should
    // not be also shows up as wrong pixels.
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override
    {
        ++draws;
        context.setFillColor(Color::rgb(0.9, 0.6, 0.1));
        context.fillEllipse(rect);
    }
};

// One frame of a scene: the virtual clock advances by seconds, then change runs, then a frame is
// composed and checked.
struct Step {
    std::string what;
    double seconds; // the clock moves first
    // Often does nothing, when only the passing time matters, as with animation steps.
    std::function<void()> change;
};

struct Scene {
    std::string name;
    // Adds views to the window, may start animations, and returns the steps. The steps hold shared
    // pointers to the views they change, so those views stay alive while the scene runs.
    std::function<std::vector<Step>(Window& window)> build;
};

} // namespace

// Frame after frame, with changes in between, the compositor shows what a full redraw of the hierarchy
// shows.
TEST(Compositor, FramesMatchAFullRedraw)
{
    // main.runFor advances this queue by each step's seconds, and that is what moves the
    // animations started in build.
    testsupport::VirtualMainQueue main;
    const std::vector<Scene> scenes{
        {"translucent views whose parts overlap",
         [](Window& w) {
             // The two children overlap inside a half-transparent group, so the frame depends on
             // whether the fade is applied to the group as one or to each child; the full redraw
             // settles which.
             auto group = box({4, 4, 40, 30}, Color::rgb(0.9, 0.9, 0.2));
             group->setAlpha(0.5);
             group->addSubview(box({5, 5, 20, 20}, Color::rgb(0, 0, 1)));
             auto over = box({15, 10, 20, 20}, Color::rgb(1, 0, 0));
             over->setAlpha(0.7);
             group->addSubview(over);
             group->setBorderWidth(2);
             group->setBorderColor(Color::whiteColor());
             w.addSubview(group);
             return std::vector<Step>{
                 {"shown", 0, [] {}},
                 {"faded further", 0, [group] { group->setAlpha(0.3); }},
                 {"moved by a third of a pixel", 0,
                  [group] {
                      // 4.1111 points is 12.3333 device pixels, so the group lands a third of the
                      // way into a pixel.
                      group->setFrame({4.1111, 5, 40, 30});
                  }},
             };
         }},
        {"a lone image view fading in over the same colour",
         [](Window& w) {
             auto page = box({0, 0, 60, 40}, Color::blackColor());
             auto cell = box({0, 0, 60, 40}, Color::blackColor());
             cell->setClipsToBounds(true);
             auto image = ImageView::create(cell->bounds());
             image->setImage(photo(40, 40, 1, true));
             image->setContentMode(ContentMode::scaleAspectFill);
             image->setClipsToBounds(true);
             cell->addSubview(image);
             page->addSubview(cell);
             w.addSubview(page);
             // Both alphas start at 0. The linear animation below takes them to 1 over one second.
             cell->setAlpha(0);
             image->setAlpha(0);
             View::animate(1.0, 0, animationCurveLinear, [cell, image] {
                 cell->setAlpha(1);
                 image->setAlpha(1);
             });
             // The clock stands at 0.25, 0.5, 0.6 and 1.6 seconds after these steps, so with a
             // linear curve the alphas are about 0.25, 0.5 and 0.6, and then 1 once the animation
             // has ended.
             return std::vector<Step>{
                 {"a quarter in", 0.25, [] {}},
                 {"half way", 0.25, [] {}},
                 {"sliding while it fades", 0.1,
                  [page] {
                      // A bounds origin of 7.5 points moves the content by 22.5 device pixels,
                      // half a pixel off the grid, while it is still fading.
                      page->setBounds({{7.5, 0}, page->bounds().size});
                  }},
                 {"done", 1, [] {}},
             };
         }},
        {"rounded clips, shadows and a border",
         [](Window& w) {
             // Placed at 25.5 by 18.75 device pixels, so the rounded clip, the border and the
             // shadow all start inside a pixel.
             auto card = box({8.5, 6.25, 44, 26}, Color::whiteColor());
             card->setCornerRadius(6);
             card->setClipsToBounds(true);
             card->setBorderWidth(1.5);
             card->setBorderColor(Color::rgb(0.2, 0.2, 0.8));
             card->setShadowOpacity(0.6);
             card->setShadowRadius(3);
             // The image starts above and left of the card, and the label reaches past the card's
             // right edge (20 + 40 > 44), so the rounded clip cuts both.
             auto inner = ImageView::create({-4, -4, 30, 24});
             inner->setImage(photo(30, 24, 1, false));
             card->addSubview(inner);
             card->addSubview(label({20, 14, 40, 20}, "Clipped text"));
             w.addSubview(card);
             return std::vector<Step>{
                 {"shown", 0, [] {}},
                 {"translucent", 0, [card] { card->setAlpha(0.6); }},
                 {"rounder and moved", 0,
                  [card] {
                      card->setCornerRadius(10);
                      // 8.6667 points is 26.0001 device pixels: almost, but not exactly, on the
                      // grid.
                      card->setFrame({10, 8.6667, 44, 26});
                  }},
             };
         }},
        {"a cross-dissolve",
         [](Window& w) {
             auto text = label({6, 6, 48, 20}, "Before");
             // A translucent background, so the dissolve blends over the window's own fill.
             text->setBackgroundColor(Color::white(0.2, 0.8));
             w.addSubview(text);
             View::transition(text, 1.0, transitionCrossDissolve | animationCurveLinear,
                              [text] { text->setText("After"); });
             // The clock stands at 0.25, 0.5, 0.6 and 1.1 seconds; the third step changes the text
             // while the one-second dissolve is still running.
             return std::vector<Step>{
                 {"a quarter in", 0.25, [] {}},
                 {"half way", 0.25, [] {}},
                 {"the text changes during it", 0.1, [text] { text->setText("Again"); }},
                 {"done", 0.5, [] {}},
             };
         }},
        {"a curl up",
         [](Window& w) {
             auto page = box({5, 4, 40, 30}, Color::rgb(0.8, 0.1, 0.1));
             page->addSubview(label({2, 2, 36, 12}, "Old"));
             w.addSubview(page);
             View::transition(page, 1.0, transitionCurlUp | animationCurveLinear,
                              [page] { page->setBackgroundColor(Color::rgb(0.1, 0.3, 0.9)); });
             // The clock stands at 0.33, 0.66 and 1.16 seconds, so the last frame comes after the
             // curl is over.
             return std::vector<Step>{
                 {"a third", 0.33, [] {}},
                 {"two thirds", 0.33, [] {}},
                 {"done", 0.5, [] {}},
             };
         }},
        {"views hidden, shown, removed and reordered",
         [](Window& w) {
             // b overlaps a from 14 to 24 points on both axes; c is a CountingView off to the
             // right.
             auto a = box({4, 4, 20, 20}, Color::rgb(0, 0.8, 0));
             auto b = box({14, 14, 20, 20}, Color::rgb(0.8, 0, 0.8));
             auto c = std::make_shared<CountingView>(graphics::Rect{30, 2, 16, 16});
             w.addSubview(a);
             w.addSubview(b);
             w.addSubview(c);
             return std::vector<Step>{
                 {"shown", 0, [] {}},
                 {"hidden", 0, [b] { b->setHidden(true); }},
                 {"shown again, below", 0,
                  [&w, a, b] {
                      b->setHidden(false);
                      // Index 0 puts b under a, so the overlap must now show a's colour where it
                      // showed b's before.
                      w.insertSubview(b, 0);
                  }},
                 {"removed", 0, [c] { c->removeFromSuperview(); }},
                 {"background changed", 0, [a] { a->setBackgroundColor(Color::rgb(0.1, 0.1, 0.1)); }},
             };
         }},
        {"scrolled content and moving text",
         [](Window& w) {
             // Three 60-point pages lie side by side, and the scroller's bounds origin picks which
             // part of them shows.
             auto scroller = box({0, 0, 60, 40}, Color::rgb(0.1, 0.1, 0.2));
             scroller->setClipsToBounds(true);
             for (int i = 0; i < 3; ++i) {
                 auto page = ImageView::create({60.0 * i, 0, 60, 40});
                 page->setImage(photo(30 + 10 * i, 40, 1, true));
                 page->setContentMode(ContentMode::scaleAspectFill);
                 page->setClipsToBounds(true);
                 page->addSubview(label({4, 4, 50, 14}, "Page " + std::to_string(i)));
                 scroller->addSubview(page);
             }
             w.addSubview(scroller);
             return std::vector<Step>{
                 {"shown", 0, [] {}},
                 {"scrolled by a fraction", 0,
                  [scroller] {
                      // 13.37 points is 40.11 device pixels.
                      scroller->setBounds({{13.37, 0}, scroller->bounds().size});
                  }},
                 {"scrolled by whole pixels", 0,
                  [scroller] {
                      // Ten points, which is 30 whole device pixels, beyond the last step, so the
                      // fraction within the pixel is the same.
                      scroller->setBounds({{23.37, 0}, scroller->bounds().size});
                  }},
                 {"on the next page", 0,
                  [scroller] {
                      // Exactly the second page, back on the pixel grid.
                      scroller->setBounds({{60, 0}, scroller->bounds().size});
                  }},
             };
         }},
        {"a picture shown pixel for pixel, moved by fractions of a pixel while it fades",
         [](Window& w) {
             auto clipper = box({2, 2, 56, 36}, Color::blackColor());
             clipper->setClipsToBounds(true);
             auto picture = ImageView::create({-3, 1, 40, 30});
             // 120 by 90 pixels at image scale 3, for a 40 by 30 point view: one image pixel for
             // each device pixel, as the scene's name says.
             picture->setImage(photo(int(40 * scale), int(30 * scale), scale, false));
             picture->setAlpha(0.6);
             // Opaque, over nothing but the clipper's black.
             auto page = ImageView::create({30.5, 20, 20, 10});
             page->setImage(photo(int(20 * scale), int(10 * scale), scale, true));
             page->setAlpha(0.3);
             clipper->addSubview(page);
             clipper->addSubview(picture);
             w.addSubview(clipper);
             return std::vector<Step>{
                 {"a third of a pixel over", 0,
                  [picture, page] {
                      // 1 / scale points, which is one whole device pixel at scale 3.
                      picture->setFrame({-3 + 1 / scale, 1, 40, 30});
                      page->setFrame({30.5 + 1 / scale, 20, 20, 10});
                  }},
                 {"a fraction both ways", 0,
                  [picture, page] {
                      // 30.37 by 16.30 device pixels for the picture and 101.33 by 72.96 for the
                      // page, off the grid both ways.
                      picture->setFrame({10.1234, 5.4321, 40, 30});
                      page->setFrame({33.777, 24.321, 20, 10});
                  }},
                 {"at full alpha", 0,
                  [picture, page] {
                      picture->setAlpha(1);
                      page->setAlpha(1);
                  }},
                 {"under a clip cut at a fraction", 0,
                  [clipper] {
                      // A clip whose edges fall at 6.6 and 8.1 device pixels, with a fractional
                      // size too.
                      clipper->setFrame({2.2, 2.7, 50.5, 30.3});
                  }},
             };
         }},
        {"pages sliding across a black gallery, the one coming in still fading",
         [](Window& w) {
             auto gallery = box({0, 0, 60, 40}, Color::blackColor());
             gallery->setClipsToBounds(true);
             std::vector<std::shared_ptr<View>> cells;
             for (int i = 0; i < 2; ++i) {
                 auto cell = box({60.0 * i, 0, 60, 40}, Color::blackColor());
                 cell->setClipsToBounds(true);
                 auto page = ImageView::create(cell->bounds());
                 page->setImage(photo(int(60 * scale), int(40 * scale), scale, true));
                 cell->addSubview(page);
                 gallery->addSubview(cell);
                 cells.push_back(cell);
             }
             // The page coming in fades twice: its cell at 0.3 and the picture inside it at 0.5.
             cells[1]->setAlpha(0.3);
             cells[1]->subviews()[0]->setAlpha(0.5);
             w.addSubview(gallery);
             auto scrollTo = [gallery](double x) { gallery->setBounds({{x, 0}, gallery->bounds().size}); };
             return std::vector<Step>{
                 {"dragged by whole pixels", 0, [scrollTo] { scrollTo(10 + 1 / scale); }},
                 {"settling by fractions", 0, [scrollTo] { scrollTo(31.1234); }},
                 {"the page that leaves fading too", 0,
                  [scrollTo, cells] {
                      // Now the page that leaves is translucent too, over the gallery's black.
                      cells[0]->setAlpha(0.8);
                      scrollTo(47.777);
                  }},
                 {"nearly there", 0, [scrollTo] { scrollTo(59.9); }},
                 {"at rest", 0, [scrollTo] { scrollTo(60); }},
             };
         }},
        // 50 holes leave the fill in about as many pieces as a region holds; the picture's pixels are
        // written straight into the frame, and the fill it cannot cut further must not come over them.
        {"opaque tiles cut the window's fill into many pieces, then an opaque picture moved by a fraction "
         "is written beside them",
         [](Window& w) {
             // Five rows of ten 2 by 2 point tiles, 4 points apart, give 50 opaque holes in the
             // window's fill.
             for (int row : {1, 5, 9, 13, 17}) {
                 for (int i = 0; i < 10; ++i) {
                     auto tile = ImageView::create({1.0 + 4 * i, double(row), 2, 2});
                     tile->setImage(photo(2, 2, 1, true));
                     w.addSubview(tile);
                 }
             }
             // Starts at 0.1 points, which is 0.3 device pixels, so the band's left edge falls
             // inside a pixel.
             auto band = ImageView::create({0.1, 28, 58, 10});
             band->setImage(photo(int(58 * scale), int(10 * scale), scale, true));
             w.addSubview(band);
             return std::vector<Step>{{"shown", 0, [] {}}};
         }},
        {"a spinner, drawn again as it turns",
         [](Window& w) {
             // Spinning from the start; the steps put the clock at 0, 0.3, 0.31 and 0.71 seconds.
             auto spinner = ActivityIndicator::create(ActivityIndicatorStyle::large);
             spinner->setColor(Color::whiteColor());
             spinner->setFrame({10, 2, 37, 37});
             spinner->startAnimating();
             w.addSubview(spinner);
             return std::vector<Step>{
                 {"shown", 0, [] {}},
                 {"later", 0.3, [] {}},
                 {"less than a spoke later", 0.01, [] {}},
                 {"later still", 0.4, [] {}},
             };
         }},
    };
    // Each scene gets a new window, compositor and frame. Within a scene the compositor and frame
    // carry over, so each compose after the first starts from the pixels and state the previous
    // one left.
    for (const auto& scene : scenes) {
        auto window = Window::create({0, 0, 60, 40});
        window->setBackgroundColor(Color::rgb(0.2, 0.25, 0.3));
        const auto steps = scene.build(*window);
        Compositor compositor(scale);
        auto frame = frameFor(*window);
        for (const auto& step : steps) {
            // The clock moves before the change, so animations reach the step's time before the
            // change is applied.
            main.runFor(step.seconds);
            step.change();
            compositor.compose(*window, frame);
            // A fresh full redraw of the hierarchy as it is now, not as it was when the compositor
            // last saw it.
            const auto difference = compare(*frame, *fullRedraw(*window));
            EXPECT_LE(difference.largest, rounding)
                << scene.name << ", " << step.what << ": at " << difference.x << "," << difference.y;
        }
        // Stops animations from this scene, so they do not run when later scenes advance the main
        // queue.
        Animator::cancelAll();
    }
}

// What a change damages: where the view was and where it is, nothing else; and no change, no frame.
TEST(Compositor, DamageIsWhatChanged)
{
    // The main queue must exist even here, where no time is advanced.
    testsupport::VirtualMainQueue main;
    struct Case {
        std::string what;
        std::function<void(View& moving, View& content)> change;
        // Each rect must be covered by the union of the damage rects, not by any single one.
        std::vector<PixelRect> damaged; // device pixels that must be in the damage
        // Damage must not touch this rect at all.
        PixelRect untouched;            // device pixels that must not be
    };
    // The moving box at 2, 2, 10 by 10 points, times 3. contentRect is the container at 40, 2
    // times 3. farCorner covers 20, 30 to 30, 40 in points, where nothing lies.
    const PixelRect movingRect{6, 6, 30, 30};
    const PixelRect contentRect{120, 6, 30, 30};
    const PixelRect farCorner{60, 90, 30, 30};
    const std::vector<Case> cases{
        {"moved",
         [](View& m, View&) {
             // The new place is 66, 6 in device pixels, listed below with the old place.
             m.setFrame({22, 2, 10, 10});
         },
         {movingRect, {66, 6, 30, 30}},
         farCorner},
        {"faded", [](View& m, View&) { m.setAlpha(0.5); }, {movingRect}, contentRect},
        {"hidden", [](View& m, View&) { m.setHidden(true); }, {movingRect}, contentRect},
        {"redrawn", [](View&, View& c) { c.setNeedsDisplay(); }, {contentRect}, movingRect},
        {"taken away", [](View& m, View&) { m.removeFromSuperview(); }, {movingRect}, contentRect},
    };
    for (const auto& c : cases) {
        auto window = Window::create({0, 0, 60, 40});
        window->setBackgroundColor(Color::blackColor());
        auto moving = box({2, 2, 10, 10}, Color::rgb(1, 0, 0));
        auto container = View::create({40, 2, 10, 10});
        auto content = std::make_shared<CountingView>(container->bounds());
        container->addSubview(content);
        window->addSubview(moving);
        window->addSubview(container);
        Compositor compositor(scale);
        auto frame = frameFor(*window);
        // The first compose paints everything. Its damage is not checked; it only gives the
        // compositor a frame to compare the change against.
        compositor.compose(*window, frame);

        c.change(*moving, *content);
        EXPECT_TRUE(compositor.needsFrame(*window)) << c.what;
        const auto damage = compositor.compose(*window, frame);
        for (const auto& rect : c.damaged) {
            // Subtracts every damage rect from the required rect; anything left was not repainted.
            graphics::Region missing(rect);
            for (const auto& r : damage.rects()) {
                missing.subtract(r);
            }
            EXPECT_TRUE(missing.isEmpty()) << c.what << ": " << rect.x << "," << rect.y << " not damaged";
        }
        EXPECT_FALSE(damage.intersects(c.untouched)) << c.what;
        // After compose has taken in the change, the compositor asks for no further frame.
        EXPECT_FALSE(compositor.needsFrame(*window)) << c.what;

        // Nothing changed since: nothing is painted, not even over pixels that were spoilt meanwhile.
        std::fill(frame->row(0), frame->row(0) + frame->width(), 0xff00ff00u);
        // Row 0 has just been painted green behind the compositor's back. An empty damage region
        // and the green pixel left at 0, 0 show that nothing was painted over it.
        EXPECT_TRUE(compositor.compose(*window, frame).isEmpty()) << c.what;
        EXPECT_EQ(frame->pixel(0, 0), 0xff00ff00u) << c.what;
    }
}

// A view's drawing is kept: moving it by whole pixels or fading it does not draw it again; a change of
// its content, its size or where it lies within a pixel does.
TEST(Compositor, DrawingIsKeptUntilTheContentChanges)
{
    testsupport::VirtualMainQueue main;
    struct Case {
        std::string what;
        std::function<void(CountingView&)> change;
        // Extra draw calls the change must cause, counted exactly.
        int redraws;
    };
    const std::vector<Case> cases{
        {"moved by whole pixels",
         [](CountingView& v) {
             // minX + 2 is 6 points: 6 whole device pixels from where it was, at the same size, so
             // the kept drawing can be placed again without redrawing.
             v.setFrame({v.frame().minX() + 2, 5, 12, 12});
         },
         0},
        {"faded", [](CountingView& v) { v.setAlpha(0.4); }, 0},
        {"faded by an animation step",
         [](CountingView& v) {
             View::animate(1.0, [&v] { v.setAlpha(0.2); });
             // Half of the one-second animation, so alpha is partway and the frame shows an
             // animated value.
             dispatch::MainQueue::current().runFor(0.5);
         },
         0},
        {"asked to redraw", [](CountingView& v) { v.setNeedsDisplay(); }, 1},
        {"resized",
         [](CountingView& v) {
             // Two points wider, so the kept drawing no longer fits and must be made again.
             v.setFrame({4, 5, 14, 12});
         },
         1},
        {"moved by half a pixel",
         [](CountingView& v) {
             // 0.5 / scale points is half a device pixel, so the pixels of the kept drawing no
             // longer line up.
             v.setFrame({4 + 0.5 / scale, 5, 12, 12});
         },
         1},
    };
    for (const auto& c : cases) {
        auto window = Window::create({0, 0, 40, 30});
        auto view = std::make_shared<CountingView>(graphics::Rect{4, 5, 12, 12});
        window->addSubview(view);
        Compositor compositor(scale);
        auto frame = frameFor(*window);
        compositor.compose(*window, frame);
        // The first sight of a class may also ask it once whether it draws at all.
        const int drawn = view->draws;
        // The first compose must have drawn the view at least once, or the count below would prove
        // nothing.
        ASSERT_GE(drawn, 1) << c.what;
        c.change(*view);
        compositor.compose(*window, frame);
        EXPECT_EQ(view->draws, drawn + c.redraws) << c.what;
        // Reusing or redrawing must still give the pixels of a full redraw.
        EXPECT_LE(compare(*frame, *fullRedraw(*window)).largest, rounding) << c.what;
        Animator::cancelAll();
    }
}
