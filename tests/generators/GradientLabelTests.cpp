/*
 * Tests the gradient label by rendering it into transparent offscreen images at scale 3 and
 * checking each pixel's coverage and colour. makeLabel builds a 120 x 40 point label with a
 * red-to-blue gradient by default, display runs the view renderer into a fresh context of the
 * view's size, coverage reads a pixel's alpha, and gradientAt gives the colour expected at a pixel
 * column. The fixture sets the main screen scale to 3 before each test, matching the scale display
 * passes to its context. The tests compare glyph coverage with a plain label and also cover
 * alignment, orientation, empty and zero-size labels, direct drawing, unset colours and class
 * registration.
 */
#include "generators/GradientLabel.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/MainScreen.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PlatformClasses.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/graphics/PixelProbe.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using graphics::Color;
using graphics::Image;
using graphicstest::mix;
using graphicstest::pixelNear;

namespace {

// Default gradient ends. Any mix of them has no green, which the text colour set in makeLabel
// relies on.
const Color red = Color::rgb(1, 0, 0);
const Color blue = Color::rgb(0, 0, 1);
// Size in points. At scale 3 every rendered image is 360 x 120 pixels, which gradientAt and the
// bitmap in DirectCallOutsideTheDisplayPassDrawsNothing rely on.
const graphics::Size labelSize{120, 40};
constexpr double scale = 3;

// The text colour is green, which no red-to-blue mix contains, so a glyph drawn in the label's own
// text colour instead of the gradient fails the colour checks.
std::shared_ptr<GradientLabel> makeLabel(const std::string& text, graphics::TextAlignment alignment,
                                         Color from = red, Color to = blue)
{
    auto label = GradientLabel::create({0, 0, labelSize.width, labelSize.height});
    label->setText(text);
    label->setFont(graphics::Font("Avenir-Heavy", 28));
    label->setTextColor(Color::rgb(0, 1, 0));
    label->setTextAlignment(alignment);
    label->setGradientFrom(from);
    label->setGradientTo(to);
    return label;
}

// The display pass into a transparent context of the label's size.
std::shared_ptr<const Image> display(ui::View& view)
{
    // The scale is passed explicitly, so pixel sizes are always labelSize times 3, whatever the
    // screen scale is.
    graphics::beginImageContext(view.bounds().size, false, scale);
    ui::ViewRenderer::render(view, graphics::currentContext());
    auto image = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    return image;
}

double coverage(const Image& image, int x, int y)
{
    // The top byte of the 32-bit pixel is used as alpha throughout these tests, scaled from
    // 0...255 to 0...1.
    return (image.pixel(x, y) >> 24) / 255.0;
}

// The gradient's colour at pixel column x of the label.
Color gradientAt(int x, Color from = red, Color to = blue)
{
    // Samples at the pixel's centre across 360 columns. Column 0 mixes at 0.5/360, almost pure
    // red, and column 359 at 359.5/360, almost pure blue.
    return mix(from, to, (x + 0.5) / (labelSize.width * scale));
}

class GradientLabelTest : public ::testing::Test {
protected:
    // Runs before every test, so the label renders at the same scale as the context display
    // creates.
    void SetUp() override { graphics::setMainScreenScale(scale); }
};

// Every pixel of a glyph has the gradient's colour of its column, at the glyph's coverage; and the
// coverage is exactly a plain label's: upright, in the same place, nothing outside the glyphs.
TEST_F(GradientLabelTest, GlyphsTakeTheColourOfTheirColumnWhereAPlainLabelDrawsThem)
{
    // Each alignment puts the glyphs in a different range of columns, so the gradient is checked
    // against different positions.
    for (auto alignment :
         {graphics::TextAlignment::left, graphics::TextAlignment::center, graphics::TextAlignment::right}) {
        auto label = makeLabel("Tag", alignment);
        // The reference is a plain Label with the same frame, text, font and alignment. Its alpha
        // is the coverage the gradient label must reproduce.
        auto plain = ui::Label::create(label->frame());
        plain->setText(label->text());
        plain->setFont(label->font());
        plain->setTextAlignment(alignment);
        auto painted = display(*label);
        auto reference = display(*plain);
        int covered = 0;
        double totalDifference = 0;
        for (int y = 0; y < painted->pixelHeight(); ++y) {
            for (int x = 0; x < painted->pixelWidth(); ++x) {
                const double a = coverage(*reference, x, y);
                // Glyph edges rasterised upside down may differ by a few steps of coverage.
                ASSERT_NEAR(coverage(*painted, x, y), a, 12.0 / 255) << "(" << x << ", " << y << ")";
                // The summed difference is averaged over covered pixels below and must stay under
                // one step in 255, so the 12-step tolerance may be used only at a few edge pixels.
                totalDifference += std::abs(coverage(*painted, x, y) - a);
                if (a > 0) {
                    ++covered;
                    const double own = coverage(*painted, x, y);
                    // The expected value is the column's gradient colour at the label's own
                    // coverage, within 3 steps.
                    ASSERT_TRUE(pixelNear(*painted, x, y, gradientAt(x).withAlpha(own), 3.0 / 255));
                }
            }
        }
        // Guards against passing vacuously when no glyph pixels are found.
        EXPECT_GT(covered, 100);
        EXPECT_LT(totalDifference / covered, 1.0 / 255);
    }
}

// The leftmost and rightmost glyph pixels of a left-, centre- and right-aligned word.
TEST_F(GradientLabelTest, LeftGlyphNearFromRightGlyphNearToMiddleGlyphTheEvenMix)
{
    struct Case {
        graphics::TextAlignment alignment;
        Color expected;
        double tolerance;
    };
    // A left-aligned "I" sits near the first columns, so it is close to red, and a right-aligned
    // one is close to blue. The edge cases get a looser tolerance because the glyph sits a little
    // inside the edge. The centred glyph should be close to the even mix.
    const Case cases[] = {
        {graphics::TextAlignment::left, red, 0.1},
        {graphics::TextAlignment::right, blue, 0.1},
        {graphics::TextAlignment::center, mix(red, blue, 0.5), 0.06},
    };
    for (const Case& c : cases) {
        auto image = display(*makeLabel("I", c.alignment));
        // left starts past the last column and right before the first, so if no pixel passes the
        // test the ASSERT_LE below fails.
        int left = image->pixelWidth();
        int right = -1;
        const int middleRow = image->pixelHeight() / 2;
        for (int x = 0; x < image->pixelWidth(); ++x) {
            // Only pixels with nearly full coverage count, so anti-aliased edges do not widen the
            // span.
            if (coverage(*image, x, middleRow) > 0.99) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        ASSERT_LE(left, right) << "no glyph on the middle row";
        // Probes the stem's middle column. For example, left 10 and right 20 probe column 15.
        EXPECT_TRUE(pixelNear(*image, (left + right) / 2, middleRow, c.expected, c.tolerance));
    }
}

// A "T" has its bar on top: the widest covered row is in the upper half of the glyph.
TEST_F(GradientLabelTest, TextIsUpright)
{
    auto image = display(*makeLabel("T", graphics::TextAlignment::center));
    int first = -1, last = -1, widestRow = -1, widest = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        int width = 0;
        for (int x = 0; x < image->pixelWidth(); ++x) {
            // A pixel adds to the row's width only if it is more than half covered.
            width += coverage(*image, x, y) > 0.5;
        }
        if (width > 0) {
            // first keeps the first row with any coverage, and last moves on to every later
            // covered row.
            first = first < 0 ? y : first;
            last = y;
        }
        // Strict comparison keeps the earliest row when widths tie.
        if (width > widest) {
            widest = width;
            widestRow = y;
        }
    }
    ASSERT_GE(first, 0);
    // A flipped rendering would put the bar in the lower half, so widestRow would be past the
    // midpoint.
    EXPECT_LT(widestRow, (first + last) / 2);
}

TEST_F(GradientLabelTest, EqualColoursPaintOneColour)
{
    const Color gold = Color::rgb(0.9, 0.7, 0.1);
    // With equal ends every mix is the same colour, so each covered pixel must be gold at its
    // coverage.
    auto image = display(*makeLabel("Wow", graphics::TextAlignment::center, gold, gold));
    int covered = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            if (const double a = coverage(*image, x, y); a > 0) {
                ++covered;
                ASSERT_TRUE(pixelNear(*image, x, y, gold.withAlpha(a)));
            }
        }
    }
    EXPECT_GT(covered, 100);
}

// Requires every pixel word to be exactly zero, colour bits as well as alpha.
bool allClear(const Image& image)
{
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (image.pixel(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(GradientLabelTest, EmptyTextOrZeroSizeDrawsNothing)
{
    EXPECT_TRUE(allClear(*display(*makeLabel("", graphics::TextAlignment::center))));

    // A zero-sized label inside a parent: no offscreen context, and the parent's context is left alone.
    auto parent = ui::View::create({0, 0, 40, 20});
    // Tries a zero width and then a zero height. Each label is removed afterwards, so the parent
    // has no subview when the next frame is tried.
    for (graphics::Rect frame : {graphics::Rect{0, 0, 0, 20}, graphics::Rect{0, 0, 40, 0}}) {
        auto label = makeLabel("Hello", graphics::TextAlignment::left);
        label->setFrame(frame);
        parent->addSubview(label);
        // The parent is rendered, so the zero-sized label is drawn within the parent's own pass.
        EXPECT_TRUE(allClear(*display(*parent)));
        label->removeFromSuperview();
    }
    // No context may remain current after the renders, so none was left pushed.
    EXPECT_EQ(graphics::currentContext(), nullptr);
}

TEST_F(GradientLabelTest, DirectCallOutsideTheDisplayPassDrawsNothing)
{
    auto label = makeLabel("Hello", graphics::TextAlignment::left);
    // 360 x 120 pixels is the 120 x 40 point label at scale 3.
    auto bitmap = graphics::Bitmap::create(360, 120).value();
    auto context = graphics::GraphicsContext::create(bitmap, scale);
    // drawRect is called without going through ViewRenderer. It must push no context and leave the
    // bitmap untouched.
    label->drawRect(*context, label->bounds());
    EXPECT_EQ(graphics::currentContext(), nullptr);
    EXPECT_TRUE(allClear(*Image::withBitmap(bitmap, scale)));

    // The next display pass shows the new text in the gradient.
    label->setText("Hi");
    // A direct call must not stop later display passes from drawing.
    auto image = display(*label);
    EXPECT_FALSE(allClear(*image));
}

TEST_F(GradientLabelTest, ColoursStartAbsentAndChangingThemAsksForNoRedraw)
{
    auto fresh = GradientLabel::create();
    EXPECT_FALSE(fresh->gradientFrom());
    EXPECT_FALSE(fresh->gradientTo());

    auto label = makeLabel("Hello", graphics::TextAlignment::left);
    display(*label);
    // The flag is cleared first, so any redraw request made by the setters would show up below.
    label->clearHierarchyNeedsDisplay();
    ASSERT_FALSE(label->hierarchyNeedsDisplay());
    label->setGradientFrom(Color::whiteColor());
    label->setGradientTo(Color::blackColor());
    EXPECT_FALSE(label->hierarchyNeedsDisplay());
    EXPECT_EQ(label->gradientFrom(), Color::whiteColor());

    // Without both colours there is no gradient to paint.
    label->setGradientTo(std::nullopt);
    EXPECT_TRUE(allClear(*display(*label)));
}

TEST_F(GradientLabelTest, InterfaceDescriptionsSetBothColoursByName)
{
    // The platform classes are registered first, so "Label" exists for the subclass check.
    ui::ClassRegistry registry;
    ui::registerPlatformClasses(registry);
    GradientLabel::registerClass(registry);
    const ui::ClassInfo* info = registry.find("GradientLabel");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isSubclassOf(*registry.find("Label")));
    // Both gradient properties and the inherited text property must be found by name.
    ASSERT_TRUE(info->property("gradientFrom") && info->property("gradientTo") && info->property("text"));
}

} // namespace
