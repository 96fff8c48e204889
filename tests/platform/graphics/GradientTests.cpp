/*
 * Checks that gradients are built and evaluated correctly and that linear gradients drawn through
 * an image context land on the right pixels. Gradient::create spreads colours evenly when no
 * locations are given, returns null for bad lists, and colorAt clamps positions outside 0 to 1 to
 * the end colours. The parameterised drawing test paints each option and location case on a 1 x 10
 * strip twice: once plainly and once under a full-coverage mask so that the fast path runs. The
 * parity test renders one gradient with fast paths off and then on, on each instruction set, and
 * compares every device pixel. The last test checks that a scaled mask or a diagonal gradient
 * stays on the generic path.
 */
#include "platform/graphics/Gradient.h"
#include "platform/graphics/ImageContext.h"
#include "tests/platform/graphics/EachInstructionSet.h"
#include "tests/platform/graphics/PixelProbe.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace graphics;
using graphicstest::makeImage;
using graphicstest::mix;
using graphicstest::pixelNear;

namespace {

const Color red = Color::rgb(1, 0, 0);
const Color green = Color::rgb(0, 1, 0);
const Color blue = Color::rgb(0, 0, 1);
const Color clear = Color::clearColor();

TEST(Gradient, EvenSpreadWithoutLocationsAndNoneForBadLists)
{
    // Three colours without locations land at 0, 0.5 and 1, so t = 0.25 lies halfway between red
    // and green.
    auto gradient = Gradient::create({red, green, blue});
    ASSERT_TRUE(gradient);
    ASSERT_EQ(gradient->stops().size(), 3u);
    EXPECT_DOUBLE_EQ(gradient->stops()[1].location, 0.5);
    EXPECT_EQ(gradient->colorAt(0.25), mix(red, green, 0.5));
    EXPECT_EQ(gradient->colorAt(-1), red);
    EXPECT_EQ(gradient->colorAt(2), blue);

    // An empty colour list, or a location count that differs from the colour count (two colours,
    // one location), yields no gradient.
    EXPECT_EQ(Gradient::create({}), nullptr);
    EXPECT_EQ(Gradient::create({red, blue}, std::vector<double>{0.0}), nullptr);
    // A lone colour is accepted and paints the same colour at every position.
    auto single = Gradient::create({green});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->colorAt(0.7), green);
}

enum class Path { generic, fast };

struct GradientCase {
    std::string name;
    std::vector<Color> colors;
    std::optional<std::vector<double>> locations;
    // Bit flags; the parity cases use 1 for "before start", 2 for "after end" and 3 for both.
    unsigned options;
    // Expected colour in the rows of a 1 x 10 strip whose gradient runs from y = 2 to y = 8.
    std::vector<std::pair<int, Color>> probes;
};

void PrintTo(const GradientCase& c, std::ostream* out)
{
    *out << c.name;
}

void PrintTo(Path path, std::ostream* out)
{
    *out << (path == Path::fast ? "fast" : "generic");
}

class GradientDrawing : public ::testing::TestWithParam<std::tuple<GradientCase, Path>> {};

// Rows are probed at their centres: row r sits at t = (r + 0.5 - 2) / 6.
TEST_P(GradientDrawing, PaintsBetweenTheEndsAndBeyondOnlyWhenExtended)
{
    const auto& [c, path] = GetParam();
    auto gradient = Gradient::create(c.colors, c.locations);
    ASSERT_TRUE(gradient);
    // Opaque white at one pixel per device pixel gives every pixel full coverage.
    auto everywhere = makeImage(1, 10, 1, [](int, int) { return Color::whiteColor(); });
    beginImageContext({1, 10}, false, 1);
    auto context = currentContext();
    if (path == Path::fast) {
        // A full-coverage mask makes the fast path applicable.
        context->clipToMask({0, 0, 1, 10}, *everywhere);
    }
    context->drawLinearGradient(*gradient, {0, 2}, {0, 8}, c.options);
    // Only the masked drawing may use the fast path, so any other count fails the case.
    EXPECT_EQ(context->fastPathDraws() > 0, path == Path::fast);
    auto image = imageFromCurrentContext();
    endImageContext();
    for (const auto& [row, expected] : c.probes) {
        EXPECT_TRUE(pixelNear(*image, 0, row, expected, 3.0 / 255)) << c.name << ", row " << row;
    }
}

// Equals 3.5 / 6, about 0.583. Rows 0, 1, 8 and 9 lie outside y = 2...8, so they stay clear unless
// the matching option extends the end colour.
const double t5 = (5.5 - 2) / 6; // row 5's position along the gradient

INSTANTIATE_TEST_SUITE_P(
    OptionsAndLocations, GradientDrawing,
    ::testing::Combine(
        ::testing::Values(
            GradientCase{"no options", {red, blue}, std::nullopt, 0,
                         {{0, clear}, {1, clear}, {5, mix(red, blue, t5)}, {8, clear}, {9, clear}}},
            GradientCase{"draws before start", {red, blue}, std::nullopt, gradientDrawsBeforeStartLocation,
                         {{0, red}, {1, red}, {5, mix(red, blue, t5)}, {9, clear}}},
            GradientCase{"draws after end", {red, blue}, std::nullopt, gradientDrawsAfterEndLocation,
                         {{0, clear}, {5, mix(red, blue, t5)}, {8, blue}, {9, blue}}},
            GradientCase{"both", {red, blue}, std::nullopt, 3, {{0, red}, {9, blue}}},
            GradientCase{"locations", {red, green, blue}, std::vector<double>{0.0, 0.75, 1.0}, 0,
                         // row 5 is at t ≈ 0.583: between red (0) and green (0.75)
                         {{2, mix(red, green, (2.5 - 2) / 6 / 0.75)}, {5, mix(red, green, t5 / 0.75)},
                          {7, mix(green, blue, ((7.5 - 2) / 6 - 0.75) / 0.25)}}},
            GradientCase{"translucent ends", {red.withAlpha(0.5), blue}, std::nullopt, 0,
                         {{2, mix(red.withAlpha(0.5), blue, 0.5 / 6)}, {5, mix(red.withAlpha(0.5), blue, t5)}}}),
        ::testing::Values(Path::generic, Path::fast)),
    [](const auto& param) {
        // Test names may only hold letters, digits and underscores, so "no options" plus "_fast"
        // becomes "no_options_fast".
        std::string name = std::get<0>(param.param).name + (std::get<1>(param.param) == Path::fast ? "_fast" : "_generic");
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

struct ParityCase {
    std::string name;
    bool vertical;
    bool flipped;
    unsigned options;
    bool onBackground;
    // Unclipped cases cover the whole bitmap, so no pixel keeps an earlier value.
    bool clipped = true; // unclipped on a fresh context, every pixel is written without blending
};

void PrintTo(const ParityCase& c, std::ostream* out)
{
    *out << c.name;
}

class FastAndGenericParity : public graphicstest::EachInstructionSet<ParityCase> {};

// The fast path is an optimisation only: on every instruction set, every pixel must match Cairo's own
// result.
TEST_P(FastAndGenericParity, SamePixelsWithinTolerance)
{
    const ParityCase& c = testCase();
    const Size size{13, 5};
    const double scale = 3;
    // 39 x 15 pixels at scale 3 cover the 13 x 5 point context. Alpha varies from pixel to pixel,
    // for example x = 1, y = 0 gives 37 / 255, so every level of partial coverage is exercised.
    auto mask = makeImage(39, 15, scale, [](int x, int y) {
        return Color::rgb(0.3, 0.6, 0.9, ((x * 37 + y * 11) % 256) / 255.0);
    });
    auto gradient = Gradient::create({red.withAlpha(0.8), green, blue.withAlpha(0.4)});
    std::shared_ptr<const Image> images[2];
    // Pass 0 renders with fast paths off and pass 1 with them on, so images[0] is the reference.
    for (int fast = 0; fast < 2; ++fast) {
        beginImageContext(size, false, scale);
        auto context = currentContext();
        context->setFastPathsEnabled(fast == 1);
        if (c.onBackground) {
            context->setFillColor(Color::rgb(0.1, 0.5, 0.2, 0.7));
            context->fillRect({0, 0, 13, 5});
        }
        if (c.flipped) {
            context->translate(0, size.height);
            context->scale(1, -1);
        }
        // The rectangle clip is applied before the mask, so both clips must intersect the same way
        // on either path.
        if (c.clipped) {
            context->clipToRect({1, 1, 5, 4});
        }
        context->clipToMask({0, 0, 13, 5}, *mask);
        // Fractional ends place the gradient's start and end inside pixels, and stretch it across
        // part of the bitmap in one direction only.
        const Point start = c.vertical ? Point{0, 1.1} : Point{1.4, 0};
        const Point end = c.vertical ? Point{0, 3.9} : Point{11.6, 0};
        context->drawLinearGradient(*gradient, start, end, c.options);
        // One draw per pass: the count is 0 with fast paths off and exactly 1 with them on.
        EXPECT_EQ(context->fastPathDraws(), fast);
        images[fast] = imageFromCurrentContext();
        endImageContext();
    }
    // Compares all 39 x 15 device pixels and stops at the first one that differs by more than 2.5
    // / 255.
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 39; ++x) {
            ASSERT_TRUE(pixelNear(*images[1], x, y, images[0]->colorAt(x, y), 2.5 / 255));
        }
    }
}

const ParityCase parityCases[] = {
    {"vertical", true, false, 0, false},
    {"vertical flipped after end", true, true, 2, false},
    {"vertical flipped before start on background", true, true, 1, true},
    {"horizontal on background", false, false, 0, true},
    {"horizontal flipped both", false, true, 3, false},
    {"horizontal after end on background", false, false, 2, true},
    {"vertical flipped whole bitmap", true, true, 0, false, false},
    {"horizontal before start whole bitmap", false, false, 1, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FastAndGenericParity, graphicstest::casesOnEachInstructionSet(parityCases),
                         graphicstest::CaseAndInstructionSetName{});

TEST(GradientFastPath, DiagonalOrScaledMaskTakesTheGenericPath)
{
    auto gradient = Gradient::create({red, blue});
    auto mask = makeImage(1, 1, 1, [](int, int) { return Color::whiteColor(); });
    beginImageContext({4, 4}, false, 2);
    auto context = currentContext();
    // A single mask pixel spread over 8 x 8 device pixels does not map one mask pixel to each
    // device pixel.
    context->clipToMask({0, 0, 4, 4}, *mask); // one pixel stretched over 8 x 8
    context->drawLinearGradient(*gradient, {0, 0}, {0, 4}, 0);
    context->drawLinearGradient(*gradient, {0, 0}, {4, 4}, 0);
    // Neither the scaled mask nor the diagonal direction qualifies, so no draw may take the fast
    // path.
    EXPECT_EQ(context->fastPathDraws(), 0);
    auto image = imageFromCurrentContext();
    endImageContext();
    // Device pixel (7, 7) sits at point (3.75, 3.75), near the end of both gradients, so it is
    // close to blue.
    EXPECT_TRUE(pixelNear(*image, 7, 7, blue, 0.1));
}

} // namespace
