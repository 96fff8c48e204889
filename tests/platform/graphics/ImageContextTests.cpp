/*
 * Tests the stack of current drawing contexts. beginImageContext makes a new bitmap-backed context
 * current, imageFromCurrentContext takes a snapshot of it, and endImageContext removes it so the
 * previous one is current again. pushContext and popContext put a context the caller made on the
 * same stack. The fixture's TearDown empties the stack and sets the main screen scale to 3 after
 * every test, so a test that fails midway or changes the scale leaves nothing behind.
 */
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/MainScreen.h"
#include "tests/platform/graphics/PixelProbe.h"

#include <gtest/gtest.h>

using namespace graphics;
using graphicstest::pixelNear;

namespace {

const Color red = Color::rgb(1, 0, 0);
const Color blue = Color::rgb(0, 0, 1);

class ImageContextTest : public ::testing::Test {
protected:
    // Each turn calls both endImageContext and popContext because endImageContext leaves a pushed
    // context current, as the pushed-context test shows, and the loop would never end on such a
    // context otherwise.
    void TearDown() override
    {
        // A failed test must not leave contexts behind for the next one.
        while (currentContext()) {
            endImageContext();
            popContext();
        }
        setMainScreenScale(3);
    }
};

TEST_F(ImageContextTest, NestedContextsRestoreThePreviousOneAndKeepTheirOwnPixels)
{
    // The outer context is 2×2 points at scale 1. The inner one, begun without ending the outer,
    // is 3×1 points at scale 2, so it is 6×2 pixels.
    beginImageContext({2, 2}, false, 1);
    auto outer = currentContext();
    ASSERT_TRUE(outer);
    outer->setFillColor(red);
    outer->fillRect({0, 0, 2, 2});

    beginImageContext({3, 1}, false, 2);
    auto inner = currentContext();
    ASSERT_NE(inner, outer);
    inner->setFillColor(blue);
    inner->fillRect({0, 0, 1, 1});
    // The snapshot must be taken before endImageContext, because after it the outer context is
    // current again.
    auto innerImage = imageFromCurrentContext();
    endImageContext();

    EXPECT_EQ(currentContext(), outer);
    auto outerImage = imageFromCurrentContext();
    endImageContext();
    EXPECT_EQ(currentContext(), nullptr);
    // Once the last context ends, the stack is empty and a snapshot request gives null rather than
    // an image.
    EXPECT_EQ(imageFromCurrentContext(), nullptr);

    ASSERT_TRUE(innerImage && outerImage);
    EXPECT_EQ(innerImage->size(), (Size{3, 1}));
    EXPECT_EQ(innerImage->scale(), 2);
    // pixelWidth is width times scale, 3 × 2 = 6. The blue rect (0,0,1,1) in points covers pixels
    // 0..1 on both axes at scale 2, so pixel (1,1) is blue and pixel (2,0) is still clear.
    EXPECT_EQ(innerImage->pixelWidth(), 6);
    EXPECT_TRUE(pixelNear(*innerImage, 1, 1, blue));
    EXPECT_TRUE(pixelNear(*innerImage, 2, 0, Color::clearColor()));
    // The outer context keeps its red even though the inner one was drawn on in between.
    EXPECT_TRUE(pixelNear(*outerImage, 1, 1, red));
}

TEST_F(ImageContextTest, ZeroWidthOrHeightMakesNoContext)
{
    // A negative side is refused just like a zero one. Since no context is made, nothing needs
    // ending inside the loop.
    for (Size size : {Size{0, 5}, Size{5, 0}, Size{-1, 3}}) {
        beginImageContext(size, false, 1);
        EXPECT_EQ(currentContext(), nullptr) << size.width << " x " << size.height;
        EXPECT_EQ(imageFromCurrentContext(), nullptr);
    }
}

TEST_F(ImageContextTest, ScaleZeroIsTheMainScreensScale)
{
    setMainScreenScale(2);
    // Scale 0 takes the main screen's scale, here 2, so 10×5 points become 20×10 pixels.
    beginImageContext({10, 5}, false, 0);
    auto image = imageFromCurrentContext();
    endImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->pixelHeight(), 10);
}

TEST_F(ImageContextTest, UntouchedContextsAreClearOrOpaqueBlack)
{
    beginImageContext({2, 2}, false, 1);
    auto clear = imageFromCurrentContext();
    endImageContext();
    // With the opaque flag set, the context starts as opaque black and its image reports itself
    // opaque. Without the flag it starts clear.
    beginImageContext({2, 2}, true, 1);
    auto opaque = imageFromCurrentContext();
    endImageContext();
    EXPECT_TRUE(pixelNear(*clear, 1, 1, Color::clearColor()));
    EXPECT_FALSE(clear->isOpaque());
    EXPECT_TRUE(pixelNear(*opaque, 1, 1, Color::blackColor()));
    EXPECT_TRUE(opaque->isOpaque());
}

TEST_F(ImageContextTest, ImageKeepsWhatTheContextHeldWhenItWasTaken)
{
    beginImageContext({1, 1}, false, 1);
    currentContext()->setFillColor(red);
    currentContext()->fillRect({0, 0, 1, 1});
    // Two snapshots with no drawing between them both hold red. Filling with blue afterwards
    // leaves them unchanged and shows only in the later snapshot.
    auto first = imageFromCurrentContext();
    auto again = imageFromCurrentContext();
    currentContext()->setFillColor(blue);
    currentContext()->fillRect({0, 0, 1, 1});
    auto second = imageFromCurrentContext();
    endImageContext();
    EXPECT_TRUE(pixelNear(*first, 0, 0, red));
    EXPECT_TRUE(pixelNear(*again, 0, 0, red));
    EXPECT_TRUE(pixelNear(*second, 0, 0, blue));
}

TEST_F(ImageContextTest, PushedContextIsCurrentButHasNoImageAndSurvivesEndImageContext)
{
    auto bitmap = Bitmap::create(2, 2).value();
    auto viewContext = GraphicsContext::create(bitmap, 1);
    // A context made by the caller can be made current, but it has no image to take a snapshot of.
    pushContext(viewContext);
    EXPECT_EQ(currentContext(), viewContext);
    EXPECT_EQ(imageFromCurrentContext(), nullptr);
    // endImageContext does not remove a pushed context; only popContext does.
    endImageContext();
    EXPECT_EQ(currentContext(), viewContext);
    popContext();
    EXPECT_EQ(currentContext(), nullptr);
}

TEST_F(ImageContextTest, OversizedContextIsRefusedLikeAnEmptyOne)
{
    // A side 40000 long is refused even though the area is only 40000 pixels. A 9000×9000 square
    // is refused as well.
    beginImageContext({40000, 1}, false, 1);
    EXPECT_EQ(currentContext(), nullptr);
    beginImageContext({9000, 9000}, false, 1); // 81 megapixels
    EXPECT_EQ(currentContext(), nullptr);
}

} // namespace
