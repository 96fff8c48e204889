/*
 * Tests how Font names resolve to faces (family, weight, style) and how TextLayout measures and
 * draws text under a TextStyle. Drawing goes into an image context, and the glyphs are then found
 * by scanning alpha in the snapshot rather than by comparing exact pixels. The cases cover
 * centring, flipped transforms, wrapping and truncation, the painted rectangle that bounds the
 * ink, and blank lines at several scales.
 */
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/TextLayout.h"
#include "tests/platform/graphics/PixelProbe.h"

#include <gtest/gtest.h>
#include <string>

using namespace graphics;

namespace {

struct FontCase {
    std::string name;
    std::string family;
    int weight;
    std::string style;
};

TEST(Font, ProjectNamesResolveToTheirSubstitutes)
{
    // Each name is expected to resolve to the Lato family, with the weight and style written in
    // the table.
    const FontCase cases[] = {
        {"Avenir-Medium", "Lato", 500, "Medium"},
        {"Avenir-Heavy", "Lato", 800, "Heavy"},
        {"Lato-Bold", "Lato", 700, "Bold"},
    };
    for (const FontCase& c : cases) {
        const Font::Face face = Font(c.name, 17).resolve();
        EXPECT_EQ(face.family, c.family) << c.name;
        EXPECT_EQ(face.weight, c.weight) << c.name;
        EXPECT_EQ(face.style, c.style) << c.name;
    }
    EXPECT_EQ(Font::systemFont(12).resolve().family, "Lato");
    EXPECT_EQ(Font::boldSystemFont(12).resolve().weight, 700);
}

TEST(Font, UnknownNamesFallBackToAFontAndKeepTheirWeight)
{
    const Font::Face plain = Font("NoSuchFamilyAnywhere", 14).resolve();
    // The "-Bold" suffix still sets weight 700 when the family is unknown.
    const Font::Face bold = Font("NoSuchFamilyAnywhere-Bold", 14).resolve();
    EXPECT_FALSE(plain.family.empty());
    EXPECT_EQ(bold.weight, 700);
    // A line height above 10 at size 14 shows that the fallback face has real metrics.
    EXPECT_GT(Font("NoSuchFamilyAnywhere", 14).lineHeight(), 10);
}

TEST(TextLayout, MeasureGrowsWithTextAndWrapsWithinWidth)
{
    TextStyle style;
    style.font = Font("Avenir-Medium", 20);
    // With the style as first set, the long text keeps the short text's height, so it is measured
    // on one line.
    const Size shortText = TextLayout("Hi", style).measure();
    const Size longText = TextLayout("Hi there, wallpapers", style).measure();
    EXPECT_GT(shortText.width, 0);
    EXPECT_GT(longText.width, shortText.width);
    EXPECT_EQ(longText.height, shortText.height);
    // Empty text measures zero both ways.
    EXPECT_EQ(TextLayout("", style).measure(), (Size{0, 0}));

    style.numberOfLines = 0;
    style.lineBreakMode = LineBreakMode::byWordWrapping;
    // At half the one-line width the text must wrap onto at least two lines. The -1 allows for
    // rounding in the heights.
    const Size wrapped = TextLayout("Hi there, wallpapers", style).measure(longText.width / 2);
    // ceil is used because the width limit can be fractional.
    EXPECT_LE(wrapped.width, std::ceil(longText.width / 2));
    EXPECT_GE(wrapped.height, 2 * shortText.height - 1);

    style.lineBreakMode = LineBreakMode::byTruncatingTail;
    // With numberOfLines 0, truncating the tail gives exactly the word-wrapped size.
    EXPECT_EQ(TextLayout("Hi there, wallpapers", style).measure(longText.width / 2), wrapped)
        << "without a line limit a truncating label wraps";

    style.numberOfLines = 1;
    // Limited to one line, the text keeps one line's height and fits the width.
    const Size truncated = TextLayout("Hi there, wallpapers", style).measure(longText.width / 2);
    EXPECT_EQ(truncated.height, shortText.height);
    EXPECT_LE(truncated.width, std::ceil(longText.width / 2));
}

// Probes a "T": its bar is at the top when drawn upright, at the bottom when the context is flipped.
TEST(TextLayout, DrawsCentredInTheCurrentTransform)
{
    TextStyle style;
    style.font = Font("Avenir-Heavy", 40);
    style.color = Color::rgb(1, 0, 0);
    style.alignment = TextAlignment::center;
    const TextLayout layout("T", style);
    // Counts the pixels in row y whose alpha is over 128, ignoring colour.
    auto rowCoverage = [](const Image& image, int y) {
        int covered = 0;
        for (int x = 0; x < image.pixelWidth(); ++x) {
            covered += (image.pixel(x, y) >> 24) > 128;
        }
        return covered;
    };
    for (bool flipped : {false, true}) {
        beginImageContext({60, 60}, false, 1);
        auto context = currentContext();
        if (flipped) {
            // Translating by 60 and then scaling y by -1 maps y to 60 - y, which turns the 60-high
            // canvas upside down.
            context->translate(0, 60);
            context->scale(1, -1);
        }
        // The rectangle is the whole canvas, so centred text should sit around (30, 30).
        layout.draw(*context, {0, 0, 60, 60});
        auto image = imageFromCurrentContext();
        endImageContext();
        int first = -1, last = -1;
        for (int y = 0; y < 60; ++y) {
            if (rowCoverage(*image, y) > 0) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
        ASSERT_GE(first, 0) << "nothing drawn, flipped " << flipped;
        // Vertically centred: the glyph lies around the middle, not against an edge.
        EXPECT_GT(first, 5);
        EXPECT_LT(last, 55);
        // Two rows in from each end of the ink, the T's bar is wide and its stem is narrow. The
        // bar's row must be more than twice as wide.
        const int topWidth = rowCoverage(*image, first + 2);
        const int bottomWidth = rowCoverage(*image, last - 2);
        if (flipped) {
            EXPECT_GT(bottomWidth, 2 * topWidth) << "bar should be at the bottom";
        } else {
            EXPECT_GT(topWidth, 2 * bottomWidth) << "bar should be at the top";
        }
        int left = 60, right = -1;
        for (int y = first; y <= last; ++y) {
            for (int x = 0; x < 60; ++x) {
                if ((image->pixel(x, y) >> 24) > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // The midpoint of the leftmost and rightmost ink must be within 3 of the canvas centre,
        // 30.
        EXPECT_NEAR((left + right) / 2.0, 30, 3) << "centred horizontally";
        // The centre of the ink's bounding box falls on the stem, which should be the style's red.
        EXPECT_TRUE(graphicstest::pixelNear(*image, (left + right) / 2, (first + last) / 2, style.color));
    }
}

} // namespace

// Every pixel a layout paints lies inside its painted rectangle, also where the text overflows its
// rectangle; and the rectangle hugs the text rather than the whole canvas.
TEST(TextLayout, PaintedRectHoldsEveryPaintedPixel)
{
    struct Case {
        std::string what;
        std::string text;
        int lines;
        LineBreakMode mode;
        TextAlignment alignment;
        Rect rect;
    };
    // Several rectangles are smaller than their text, either too short or too narrow, so the ink
    // overflows them.
    const std::vector<Case> cases{
        {"one line, centred",
         "Wallpaper",
         1,
         LineBreakMode::byTruncatingTail,
         TextAlignment::center,
         {40, 80, 120, 40}},
        {"taller than its rectangle",
         "Lines\nupon\nlines\nof text",
         0,
         LineBreakMode::byWordWrapping,
         TextAlignment::left,
         {40, 90, 120, 10}},
        {"cut to two lines",
         "one two three four five six seven eight nine ten",
         2,
         LineBreakMode::byClipping,
         TextAlignment::right,
         {40, 80, 90, 20}},
        {"wider than its rectangle",
         "Unwrapped and far too wide",
         1,
         LineBreakMode::byClipping,
         TextAlignment::natural,
         {40, 80, 60, 30}},
        {"accents above capitals",
         "ÅÊÎ gjpq",
         1,
         LineBreakMode::byTruncatingTail,
         TextAlignment::left,
         {40, 80, 150, 8}},
    };
    for (const auto& c : cases) {
        TextStyle style;
        style.font = Font("Avenir-Heavy", 22);
        style.numberOfLines = c.lines;
        style.lineBreakMode = c.mode;
        style.alignment = c.alignment;
        const TextLayout layout(c.text, style);
        const Rect painted = layout.paintedRect(c.rect);
        ASSERT_FALSE(painted.isEmpty()) << c.what;

        constexpr double scale = 2;
        // 240×200 points at scale 2 is a 480×400 pixel image.
        beginImageContext({240, 200}, false, scale);
        layout.draw(*currentContext(), c.rect);
        auto image = imageFromCurrentContext();
        endImageContext();
        const auto inked = graphicstest::inkedPixels(*image);
        for (const auto& [x, y] : inked) {
            // Converts a pixel back to points: pixel (81, 161) is the rect (40.5, 80.5, 0.5, 0.5),
            // and it must lie wholly inside the painted rectangle.
            const Rect pixel(x / scale, y / scale, 1 / scale, 1 / scale);
            ASSERT_EQ(pixel.intersection(painted), pixel) << c.what << ": ink at " << x << "," << y;
        }
        EXPECT_FALSE(inked.empty()) << c.what;
        // The painted area must be under half the canvas, 24000 square points, so the rectangle
        // cannot simply be the whole canvas.
        EXPECT_LT(painted.width() * painted.height(), 240 * 200 / 2) << c.what;
    }
    // Empty text with the default style paints an empty rectangle.
    EXPECT_TRUE(TextLayout("", TextStyle{}).paintedRect({0, 0, 50, 20}).isEmpty());
}

// Blank lines between paragraphs keep their height at every scale: the ink lands on the same rows
// (in points) at scale 1, 2 and 3, and the measured height is what is drawn.
TEST(TextLayout, BlankLinesKeepTheirHeightAtEveryScale)
{
    TextStyle style;
    style.font = Font("Avenir-Heavy", 20);
    style.numberOfLines = 0;
    style.lineBreakMode = LineBreakMode::byWordWrapping;
    // Three paragraphs with three blank lines between them make six lines: One, blank, Two, blank,
    // blank, Three.
    const TextLayout layout("One\n\nTwo\n\n\nThree", style);
    const Size measured = layout.measure(200);
    const Size oneLine = TextLayout("One", style).measure(200);
    EXPECT_GE(measured.height, 6 * oneLine.height - 1) << "each blank line is a full line high";

    // First and last inked row of each run of ink, in points.
    struct Band {
        double top;
        double bottom;
    };
    // Draws at the given scale and scans rows for alpha over 64. Runs of inked rows are grouped
    // into bands, kept in points: at scale 2, row y spans y/2 to (y+1)/2.
    auto bands = [&](double scale) {
        constexpr double height = 240;
        beginImageContext({200, height}, false, scale);
        layout.draw(*currentContext(), {0, 0, 200, height});
        auto image = imageFromCurrentContext();
        endImageContext();
        std::vector<Band> found;
        bool inInk = false;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            bool inked = false;
            for (int x = 0; x < image->pixelWidth() && !inked; ++x) {
                inked = (image->pixel(x, y) >> 24) > 64;
            }
            if (inked && !inInk) {
                found.push_back({y / scale, (y + 1) / scale});
            } else if (inked) {
                found.back().bottom = (y + 1) / scale;
            }
            inInk = inked;
        }
        return found;
    };
    const std::vector<Band> reference = bands(1);
    // The blank lines keep the paragraphs apart, so exactly three bands are expected.
    ASSERT_EQ(reference.size(), 3U) << "three paragraphs, apart";
    // Centred in the rectangle: the text's measured height decides where it starts.
    const double top = (240 - measured.height) / 2;
    // The first ink must start between the top of the text block and 0.4 of a line below it. The
    // last ink must end within the same margin above the block's bottom.
    EXPECT_NEAR(reference.front().top, top + oneLine.height * 0.2, oneLine.height * 0.2);
    EXPECT_NEAR(reference.back().bottom, top + measured.height - oneLine.height * 0.2, oneLine.height * 0.2);
    for (double scale : {2.0, 3.0}) {
        const std::vector<Band> scaled = bands(scale);
        ASSERT_EQ(scaled.size(), reference.size()) << "scale " << scale;
        for (std::size_t i = 0; i < scaled.size(); ++i) {
            // The same band must be within one point of where it lies at scale 1.
            EXPECT_NEAR(scaled[i].top, reference[i].top, 1) << "paragraph " << i << " at scale " << scale;
            EXPECT_NEAR(scaled[i].bottom, reference[i].bottom, 1)
                << "paragraph " << i << " at scale " << scale;
        }
    }
}
