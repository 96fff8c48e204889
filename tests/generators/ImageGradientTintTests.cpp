/*
 * Tests gradientTinted, which keeps each pixel's alpha and replaces its colour with a vertical
 * gradient running from the first given colour at the bottom row to the second at the top. Inputs
 * come from makeImage, which takes a pixel width, a pixel height, a scale and a colour for each
 * pixel. Results are compared through pixelNear with mix of white and dark grey at the row's
 * height from heightOfRow. The cases cover colour being ignored, alpha being kept, stored row
 * order, size, scale and rendering mode, empty input inside an outer context, and equal colours
 * with an unchanged receiver.
 */
#include "generators/ImageGradientTint.h"
#include "platform/graphics/ImageContext.h"
#include "tests/platform/graphics/PixelProbe.h"

#include <gtest/gtest.h>

using graphics::Color;
using graphics::Image;
using graphicstest::makeImage;
using graphicstest::mix;
using graphicstest::pixelNear;

namespace {

const Color white = Color::whiteColor();
const Color darkGray = Color::darkGrayColor();
const std::vector<Color> logoColors{white, darkGray};

// Row r of an n-row image, counted from the top, sits at this fraction of the way from bottom to top.
double heightOfRow(int r, int rows)
{
    // For 9 rows: row 8 (the bottom) gives 0.5/9 ≈ 0.056, row 0 gives 8.5/9 ≈ 0.944, and row 4
    // gives 0.5.
    return (rows - r - 0.5) / rows;
}

TEST(ImageGradientTint, BottomRowWhiteTopRowDarkGreyMiddleTheMix)
{
    // An arbitrary opaque colour: only its alpha should reach the result.
    auto logo = makeImage(4, 9, 3, [](int, int) { return Color::rgb(0.9, 0.1, 0.3); });
    auto tinted = gradientTinted(*logo, logoColors);
    ASSERT_TRUE(tinted && tinted->hasBitmap());
    for (int x : {0, 3}) {
        EXPECT_TRUE(pixelNear(*tinted, x, 8, mix(white, darkGray, heightOfRow(8, 9))));
        EXPECT_TRUE(pixelNear(*tinted, x, 0, mix(white, darkGray, heightOfRow(0, 9))));
        // Row 4 is the middle of nine rows, so the expected colour is the even mix.
        EXPECT_TRUE(pixelNear(*tinted, x, 4, mix(white, darkGray, 0.5)));
    }
    // The far rows are within half a row of the pure colours.
    EXPECT_TRUE(pixelNear(*tinted, 1, 8, white, 0.04));
    EXPECT_TRUE(pixelNear(*tinted, 1, 0, darkGray, 0.04));
}

TEST(ImageGradientTint, OnlyAlphaCountsTransparentStaysTransparentHalfAlphaHalfStrength)
{
    // Column 0 is clear, column 1 is blue at half alpha and column 2 is opaque red. The colours
    // differ, but only alpha should carry over.
    auto logo = makeImage(3, 5, 1, [](int x, int) {
        return x == 0 ? Color::clearColor() : x == 1 ? Color::rgb(0, 0, 1, 0.5) : Color::rgb(1, 0, 0, 1);
    });
    auto tinted = gradientTinted(*logo, logoColors);
    for (int y = 0; y < 5; ++y) {
        const Color row = mix(white, darkGray, heightOfRow(y, 5));
        EXPECT_TRUE(pixelNear(*tinted, 0, y, Color::clearColor()));
        EXPECT_TRUE(pixelNear(*tinted, 1, y, row.withAlpha(0.5)));
        EXPECT_TRUE(pixelNear(*tinted, 2, y, row));
    }
    // A fully transparent input still gives an image of the same size, with every pixel word zero.
    auto empty = makeImage(6, 6, 2, [](int, int) { return Color::clearColor(); });
    auto none = gradientTinted(*empty, logoColors);
    EXPECT_EQ(none->size(), empty->size());
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(none->pixel(x, y), 0u);
        }
    }
}

// Coverage in the first stored row only: it must land in the result's first stored row (the top),
// whatever orientation the pixels would be shown in.
TEST(ImageGradientTint, StoredRowOrderIsUsedAsItIs)
{
    // Only the first stored row is opaque.
    auto logo = makeImage(2, 4, 2, [](int, int y) { return y == 0 ? white : Color::clearColor(); });
    auto tinted = gradientTinted(*logo, logoColors);
    // That row must get the top colour, heightOfRow(0, 4) = 0.875, and every other row must stay
    // clear.
    EXPECT_TRUE(pixelNear(*tinted, 0, 0, mix(white, darkGray, heightOfRow(0, 4))));
    for (int y = 1; y < 4; ++y) {
        EXPECT_TRUE(pixelNear(*tinted, 1, y, Color::clearColor()));
    }
}

TEST(ImageGradientTint, SizeAndScaleKeptAndRenderingModeIsTheDefault)
{
    auto logo = makeImage(6, 3, 3, [](int, int) {
                    return white;
                })->withRenderingMode(graphics::RenderingMode::alwaysTemplate);
    auto tinted = gradientTinted(*logo, logoColors);
    EXPECT_EQ(tinted->size(), logo->size());
    EXPECT_EQ(tinted->scale(), 3);
    EXPECT_EQ(tinted->pixelWidth(), 6);
    // The result uses the automatic rendering mode, while the source keeps alwaysTemplate.
    EXPECT_EQ(tinted->renderingMode(), graphics::RenderingMode::automatic);
    EXPECT_EQ(logo->renderingMode(), graphics::RenderingMode::alwaysTemplate);
}

TEST(ImageGradientTint, ZeroSizeOrNoBitmapGivesTheEmptyImageAndLeavesTheOuterContextAlone)
{
    // An outer 2 x 2 context is pushed to check that tinting neither replaces it nor changes its
    // transform.
    graphics::beginImageContext({2, 2}, false, 1);
    auto outer = graphics::currentContext();
    auto tinted = gradientTinted(*Image::empty(), logoColors);
    EXPECT_TRUE(tinted && tinted->isEmpty());
    EXPECT_EQ(tinted->size(), (graphics::Size{0, 0}));
    EXPECT_EQ(graphics::currentContext(), outer);
    EXPECT_EQ(outer->transform(), graphics::AffineTransform::identity());
    graphics::endImageContext();
    EXPECT_EQ(graphics::currentContext(), nullptr);
}

TEST(ImageGradientTint, EqualColoursGiveOneColourAndTheReceiverIsUnchanged)
{
    auto logo = makeImage(2, 3, 1, [](int, int) { return Color::rgb(0.2, 0.3, 0.4); });
    // A pixel captured before tinting, to show the receiver's bitmap is not written to.
    const std::uint32_t before = logo->pixel(1, 1);
    auto tinted = gradientTinted(*logo, {Color::rgb(0, 0.5, 0), Color::rgb(0, 0.5, 0)});
    for (int y = 0; y < 3; ++y) {
        EXPECT_TRUE(pixelNear(*tinted, 0, y, Color::rgb(0, 0.5, 0)));
    }
    EXPECT_EQ(logo->pixel(1, 1), before);
}

} // namespace
