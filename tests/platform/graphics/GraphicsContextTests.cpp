/*
 * Exercises GraphicsContext on image contexts: mask clips (where their rows land, how their alpha
 * scales paint, and how several masks intersect), saving and restoring state, composed transforms,
 * image drawing orientation and content modes, faded images compared with transparency layers,
 * bitmaps given a device offset, blend modes, and clearing of fresh contexts. Most tests draw
 * through render, which opens a context, runs a lambda, takes the image and closes the context.
 * The results are read back with pixelNear at device pixel coordinates, that is, points times
 * scale.
 */
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"
#include "tests/platform/graphics/PixelProbe.h"

#include <cairo.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace graphics;
using graphicstest::makeImage;
using graphicstest::pixelNear;

namespace {

const Color red = Color::rgb(1, 0, 0);
const Color green = Color::rgb(0, 1, 0);
const Color blue = Color::rgb(0, 0, 1);

// Draws into a fresh transparent image context of `size` points and returns its image.
template <typename Draw>
std::shared_ptr<const Image> render(Size size, double scale, Draw&& draw)
{
    // The image is taken before endImageContext because imageFromCurrentContext reads the context
    // that is still open.
    beginImageContext(size, false, scale);
    auto context = currentContext();
    draw(*context);
    auto image = imageFromCurrentContext();
    endImageContext();
    return image;
}

// Maps y to height − y. With height 2, point y = 0 goes to the bottom edge and y = 2 to the top.
void flip(GraphicsContext& context, double height)
{
    context.translate(0, height);
    context.scale(1, -1);
}

enum class Painter { fill, fastGradient, genericGradient };

struct PlacementCase {
    bool flipped;
    double scale;
    Painter painter;
};

// "flipped_scale3_fastGradient"
std::string placementName(const PlacementCase& c)
{
    // Indexed by the enum's value, so this order must follow Painter's declaration order.
    const char* painters[] = {"fill", "fastGradient", "genericGradient"};
    return std::string(c.flipped ? "flipped" : "upright") + "_scale" + std::to_string(int(c.scale)) + "_" +
           painters[int(c.painter)];
}

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << placementName(c);
}

class MaskPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The mask's first stored row lands at the rectangle's maximum y of the user space: the bottom of a
// y-down context, the top of a flipped one. Columns are never mirrored.
TEST_P(MaskPlacement, FirstStoredRowLiesAtMaximumY)
{
    const PlacementCase c = GetParam();
    // Only the left half of the first stored row has coverage; one mask pixel per device pixel.
    const int s = int(c.scale);
    // 2s x 2s pixels at scale s cover the 2 x 2 point context. Only the quadrant with x < s and y
    // < s in stored order is opaque.
    auto mask = makeImage(2 * s, 2 * s, c.scale,
                          [s](int x, int y) { return x < s && y < s ? red : Color::clearColor(); });
    // Starts at −1 so that a lambda that never ran still fails the final check.
    int fastDraws = -1;
    auto image = render({2, 2}, c.scale, [&](GraphicsContext& context) {
        if (c.flipped) {
            flip(context, 2);
        }
        context.clipToMask({0, 0, 2, 2}, *mask);
        if (c.painter == Painter::fill) {
            context.setFillColor(blue);
            context.fillRect({0, 0, 2, 2});
        } else {
            context.setFastPathsEnabled(c.painter == Painter::fastGradient);
            // A blue-to-blue gradient paints the same solid blue as the fill, so all painters
            // share the same expected pixels.
            auto gradient = Gradient::create({blue, blue});
            context.drawLinearGradient(*gradient, {0, 0}, {0, 2}, 0);
        }
        fastDraws = context.fastPathDraws();
    });
    // Each probe sits inside a quadrant of s x s pixels. For s = 3 the rows and columns are 1 and
    // 4; for s = 1 they are 0 and 1.
    const int top = s / 2;
    const int bottom = s + s / 2;
    const int left = s / 2;
    const int right = s + s / 2;
    // Upright, the first stored row lands at the bottom (y = 1...2). Flipped, that user-space
    // range is the top of the bitmap.
    const int paintedRow = c.flipped ? top : bottom;
    const int emptyRow = c.flipped ? bottom : top;
    EXPECT_TRUE(pixelNear(*image, left, paintedRow, blue));
    EXPECT_TRUE(pixelNear(*image, right, paintedRow, Color::clearColor()));
    EXPECT_TRUE(pixelNear(*image, left, emptyRow, Color::clearColor()));
    EXPECT_TRUE(pixelNear(*image, right, emptyRow, Color::clearColor()));
    EXPECT_EQ(fastDraws > 0, c.painter == Painter::fastGradient);
}

INSTANTIATE_TEST_SUITE_P(FlippedAndUnflipped, MaskPlacement,
                         ::testing::Values(PlacementCase{false, 1, Painter::fill}, PlacementCase{true, 1, Painter::fill},
                                           PlacementCase{false, 3, Painter::fill}, PlacementCase{true, 3, Painter::fill},
                                           PlacementCase{false, 3, Painter::fastGradient},
                                           PlacementCase{true, 3, Painter::fastGradient},
                                           PlacementCase{false, 3, Painter::genericGradient},
                                           PlacementCase{true, 3, Painter::genericGradient}),
                         [](const auto& test) { return placementName(test.param); });

TEST(GraphicsContext, MaskAlphaScalesPaintingAndItsColourIsIgnored)
{
    // Only the 0.5 alpha matters; the mask's RGB must not tint the red fill.
    auto mask = makeImage(1, 1, 1, [](int, int) { return Color::rgb(0.2, 0.9, 0.4, 0.5); });
    auto image = render({1, 1}, 1, [&](GraphicsContext& context) {
        context.clipToMask({0, 0, 1, 1}, *mask);
        context.setFillColor(red);
        context.fillRect({0, 0, 1, 1});
    });
    EXPECT_TRUE(pixelNear(*image, 0, 0, red.withAlpha(0.5)));
}

TEST(GraphicsContext, MaskWithoutBitmapOrMasksInSequenceIntersect)
{
    auto none = render({1, 1}, 1, [&](GraphicsContext& context) {
        // An image with no bitmap leaves nothing visible, so the fill is clipped away entirely.
        context.clipToMask({0, 0, 1, 1}, *Image::empty());
        context.setFillColor(red);
        context.fillRect({0, 0, 1, 1});
    });
    EXPECT_TRUE(pixelNear(*none, 0, 0, Color::clearColor()));

    auto left = makeImage(2, 1, 1, [](int x, int) { return x == 0 ? red : Color::clearColor(); });
    auto half = makeImage(2, 1, 1, [](int, int) { return red.withAlpha(0.5); });
    auto both = render({2, 1}, 1, [&](GraphicsContext& context) {
        context.clipToMask({0, 0, 2, 1}, *left);
        // The masks' alphas multiply: pixel 0 gets 1 × 0.5 and pixel 1 gets 0 × 0.5.
        context.clipToMask({0, 0, 2, 1}, *half);
        context.setFillColor(blue);
        context.fillRect({0, 0, 2, 1});
    });
    EXPECT_TRUE(pixelNear(*both, 0, 0, blue.withAlpha(0.5)));
    EXPECT_TRUE(pixelNear(*both, 1, 0, Color::clearColor()));
}

TEST(GraphicsContext, RestoreDropsMasksClipsAndTransforms)
{
    auto mask = makeImage(1, 1, 1, [](int, int) { return Color::clearColor(); });
    auto image = render({2, 1}, 1, [&](GraphicsContext& context) {
        {
            // SavedState restores on destruction at the closing brace, dropping the translation,
            // the rect clip and the fully clear mask.
            GraphicsContext::SavedState saved(context);
            context.translate(1, 0);
            context.clipToRect({0, 0, 1, 1});
            context.clipToMask({0, 0, 1, 1}, *mask);
            EXPECT_EQ(context.transform(), AffineTransform::translation(1, 0));
        }
        EXPECT_EQ(context.transform(), AffineTransform::identity());
        context.setFillColor(green);
        context.fillRect({0, 0, 2, 1});
    });
    EXPECT_TRUE(pixelNear(*image, 0, 0, green));
    EXPECT_TRUE(pixelNear(*image, 1, 0, green));
}

TEST(GraphicsContext, TransformsComposeOntoTheCurrentOne)
{
    auto image = render({4, 4}, 2, [&](GraphicsContext& context) {
        context.translate(1, 1);
        context.scale(2, 1);
        // Translating by (1, 1) and then scaling x by 2 maps the unit rect to points x 1...3, y
        // 1...2, which is device pixels x 2...5, y 2...3 at scale 2.
        EXPECT_EQ(context.transform(), (AffineTransform{2, 0, 0, 1, 1, 1}));
        context.setFillColor(red);
        context.fillRect({0, 0, 1, 1}); // points (1...3, 1...2)
    });
    // Each clear probe lies just outside one edge of that range: left of it, right of it or below
    // it.
    EXPECT_TRUE(pixelNear(*image, 1, 3, Color::clearColor()));
    EXPECT_TRUE(pixelNear(*image, 2, 2, red));
    EXPECT_TRUE(pixelNear(*image, 5, 3, red));
    EXPECT_TRUE(pixelNear(*image, 6, 3, Color::clearColor()));
    EXPECT_TRUE(pixelNear(*image, 3, 4, Color::clearColor()));
}

// Stored rows: red on top, blue below.
std::shared_ptr<const Image> redOverBlue()
{
    return makeImage(1, 2, 1, [](int, int y) { return y == 0 ? red : blue; });
}

TEST(GraphicsContext, DrawImageIsBottomUpAndDrawImageUprightIsNot)
{
    auto source = redOverBlue();
    // drawImage puts the first stored row at maximum y, so red ends up in the bottom pixel of a
    // y-down context.
    auto low = render({1, 2}, 1, [&](GraphicsContext& context) { context.drawImage({0, 0, 1, 2}, *source); });
    EXPECT_TRUE(pixelNear(*low, 0, 0, blue));
    EXPECT_TRUE(pixelNear(*low, 0, 1, red));

    auto flipped = render({1, 2}, 1, [&](GraphicsContext& context) {
        flip(context, 2);
        context.drawImage({0, 0, 1, 2}, *source);
    });
    EXPECT_TRUE(pixelNear(*flipped, 0, 0, red));
    EXPECT_TRUE(pixelNear(*flipped, 0, 1, blue));

    auto upright = render({1, 2}, 1, [&](GraphicsContext& context) {
        context.drawImageUpright(*source, {0, 0, 1, 2});
    });
    EXPECT_TRUE(pixelNear(*upright, 0, 0, red));
    EXPECT_TRUE(pixelNear(*upright, 0, 1, blue));
}

TEST(GraphicsContext, DrawImageUprightPlacesByContentModeAndTintsTemplates)
{
    auto square = makeImage(2, 2, 1, [](int, int) { return red.withAlpha(0.5); });
    auto fit = render({4, 2}, 1, [&](GraphicsContext& context) {
        // Fitting the 2 x 2 square into 4 x 2 keeps its aspect, so it is centred at x 1...3,
        // leaving columns 0 and 3 empty.
        context.drawImageUpright(*square, {0, 0, 4, 2}, ContentMode::scaleAspectFit);
    });
    EXPECT_TRUE(pixelNear(*fit, 0, 0, Color::clearColor()));
    EXPECT_TRUE(pixelNear(*fit, 1, 0, red.withAlpha(0.5)));
    EXPECT_TRUE(pixelNear(*fit, 2, 1, red.withAlpha(0.5)));
    EXPECT_TRUE(pixelNear(*fit, 3, 1, Color::clearColor()));

    // The template's alpha is kept and its colour is replaced by the tint, giving green at 0.5.
    auto templated = square->withRenderingMode(RenderingMode::alwaysTemplate);
    auto tinted = render({2, 2}, 1, [&](GraphicsContext& context) {
        context.drawImageUpright(*templated, {0, 0, 2, 2}, ContentMode::scaleToFill, green);
    });
    EXPECT_TRUE(pixelNear(*tinted, 1, 1, green.withAlpha(0.5)));
}

// An image faded by `alpha` looks as it does drawn whole inside a transparency layer of that alpha, plain
// or tinted, at whole and at fractional positions.
TEST(GraphicsContext, DrawImageUprightWithAlphaMatchesATransparencyLayer)
{
    // 6 x 4 pixels at scale 2 are 3 x 2 points, so each rect also stretches the image.
    auto photo = makeImage(6, 4, 2, [](int x, int y) { return Color::rgb(x / 5.0, y / 3.0, 0.5); });
    auto shape = makeImage(6, 4, 2, [](int x, int) {
                     return red.withAlpha(x / 5.0);
                 })->withRenderingMode(RenderingMode::alwaysTemplate);
    struct Case {
        std::shared_ptr<const Image> image;
        Rect rect;
        double alpha;
    };
    const std::vector<Case> cases{
        {photo, {1, 1, 6, 4}, 0.5},
        {photo, {0.4, 1.7, 5.3, 3.1}, 0.25},
        {shape, {1, 0.5, 6, 4}, 0.7},
    };
    for (const auto& c : cases) {
        // Covers only the left half, so each faded image is checked over both blue and transparent
        // pixels.
        auto underlay = [](GraphicsContext& context) {
            context.setFillColor(blue);
            context.fillRect({0, 0, 4, 8});
        };
        auto faded = render({8, 8}, 3, [&](GraphicsContext& context) {
            underlay(context);
            context.drawImageUpright(*c.image, c.rect, ContentMode::scaleToFill, green, c.alpha);
        });
        auto layered = render({8, 8}, 3, [&](GraphicsContext& context) {
            underlay(context);
            context.beginTransparencyLayer(c.alpha);
            context.drawImageUpright(*c.image, c.rect, ContentMode::scaleToFill, green);
            context.endTransparencyLayer();
        });
        // 24 device pixels is 8 points at scale 3.
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                ASSERT_TRUE(pixelNear(*faded, x, y, layered->colorAt(x, y))) << "alpha " << c.alpha;
            }
        }
    }
}

// A bitmap may stand for a part of a larger device space (a surface with a device offset): clips and
// painting, the gradient through a mask included, land where they would on the whole.
TEST(GraphicsContext, ABitmapForPartOfTheDeviceSpacePaintsLikeTheWhole)
{
    // Mask pixels where (x + y) is a multiple of 5 are clear, the rest opaque; 12 pixels at scale
    // 2 cover 6 points.
    auto mask = makeImage(12, 12, 2, [](int x, int y) { return (x + y) % 5 ? red : Color::clearColor(); });
    auto gradient = Gradient::create({blue, green});
    auto paint = [&](GraphicsContext& context) {
        context.translate(3, 2.5);
        context.clipToRect({0.5, 0, 7, 7});
        context.setFillColor(red.withAlpha(0.5));
        context.fillRect({-2, -2, 4, 12});
        context.clipToMask({1, 1, 6, 6}, *mask);
        context.drawLinearGradient(*gradient, {1, 0}, {7, 0}, 0);
    };
    auto whole = render({12, 12}, 2, paint);
    constexpr int offsetX = 6;
    constexpr int offsetY = 4;
    // With the device offset at (−6, −4), this 14 x 16 bitmap's pixel (0, 0) stands for the whole
    // image's pixel (6, 4).
    auto part = Bitmap::create(14, 16).value();
    cairo_surface_set_device_offset(part->surface(), -offsetX, -offsetY);
    {
        // The scope ends the context before the surface is flushed and read.
        auto context = GraphicsContext::create(part, 2);
        paint(*context);
    }
    cairo_surface_flush(part->surface());
    // The offset is cleared so the bitmap is back in its own coordinates before pixels are
    // compared.
    cairo_surface_set_device_offset(part->surface(), 0, 0);
    for (int y = 0; y < part->height(); ++y) {
        for (int x = 0; x < part->width(); ++x) {
            // Pixels must match exactly, not just within a tolerance.
            ASSERT_EQ(part->pixel(x, y), whole->pixel(x + offsetX, y + offsetY)) << x << "," << y;
        }
    }
}

TEST(GraphicsContext, TransparencyLayerCompositesOnceWithItsAlpha)
{
    auto image = render({1, 1}, 1, [&](GraphicsContext& context) {
        context.beginTransparencyLayer(0.5);
        context.setFillColor(red);
        context.fillRect({0, 0, 1, 1});
        context.setFillColor(blue);
        context.fillRect({0, 0, 1, 1});
        context.endTransparencyLayer();
    });
    // Blue over red inside the layer, then halved: no red shows through.
    EXPECT_TRUE(pixelNear(*image, 0, 0, blue.withAlpha(0.5)));
}

TEST(GraphicsContext, RoundedClipAndBlendModes)
{
    auto image = render({10, 10}, 1, [&](GraphicsContext& context) {
        context.setFillColor(red);
        context.fillRect({0, 0, 10, 10});
        GraphicsContext::SavedState saved(context);
        // A radius of 5 on a 10 x 10 rect rounds the corners enough that pixel (0, 0) falls
        // outside the clip.
        context.clipToRoundedRect({0, 0, 10, 10}, 5);
        context.setBlendMode(BlendMode::copy);
        context.setFillColor(blue.withAlpha(0.5));
        context.fillRect({0, 0, 10, 10});
    });
    EXPECT_TRUE(pixelNear(*image, 0, 0, red));                  // outside the rounded corner
    // Copy replaces, so no blending with the red beneath.
    EXPECT_TRUE(pixelNear(*image, 5, 5, blue.withAlpha(0.5))); // copy replaces, no blending
}

} // namespace

namespace {

// A fresh context's pixels are uninitialised memory until cleared; only a fill that covers every pixel
// opaquely may skip the clear.
TEST(GraphicsContext, FirstFillsOfAFreshContextLeaveNoStalePixels)
{
    struct Case {
        std::string name;
        Rect fill;
        Color color;
        Point probe;
        Color expected;
    };
    // A translucent fill, even one covering every pixel, would blend with stale pixels, so only an
    // opaque full cover may skip the clear. A 3.5-wide rect covers half of column 3, giving red at
    // 0.5.
    const Case cases[] = {
        {"opaque, whole", {0, 0, 4, 4}, red, {3, 3}, red},
        {"opaque, half", {0, 0, 2, 4}, red, {3, 3}, Color::clearColor()},
        {"translucent, whole", {-1, -1, 6, 6}, red.withAlpha(0.5), {3, 3}, red.withAlpha(0.5)},
        {"opaque, fractional edge", {0, 0, 3.5, 4}, red, {3, 0}, red.withAlpha(0.5)},
    };
    for (const Case& c : cases) {
        // Leave stale pixels behind in freed memory for the next context to be given.
        for (int i = 0; i < 3; ++i) {
            auto stale = render({4, 4}, 1, [](GraphicsContext& context) {
                context.setFillColor(blue);
                context.fillRect({0, 0, 4, 4});
            });
        }
        auto image = render({4, 4}, 1, [&](GraphicsContext& context) {
            context.setFillColor(c.color);
            context.fillRect(c.fill);
        });
        // The probe's point coordinates are the same as its pixel coordinates because the scale is
        // 1.
        EXPECT_TRUE(pixelNear(*image, int(c.probe.x), int(c.probe.y), c.expected)) << c.name;
    }
}

} // namespace
