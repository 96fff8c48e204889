#include "generators/GradientLabel.h"
#include "generators/ImageGradientTint.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/MainScreen.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/ImageView.h"
#include "tests/platform/graphics/PixelProbe.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

using graphics::Color;
using graphicstest::makeImage;
using graphicstest::mix;
using graphicstest::pixelNear;

namespace {

// A canvas as the generators save it: a background, a gradient label and an image view showing a tinted
// logo, rendered at the screen's scale, written as PNG and read back from the file.
TEST(GeneratorRendering, CanvasWithGradientLabelAndTintedImageSavesThePixelsBothDescribe)
{
    graphics::setMainScreenScale(2);
    const Color background = Color::rgb(0.1, 0.2, 0.3);
    auto canvas = ui::View::create({0, 0, 100, 120});
    canvas->setBackgroundColor(background);

    auto label = GradientLabel::create({0, 0, 100, 40});
    label->setText("IIIIIIIIIIIIIIIIIIIIIIII");
    label->setFont(graphics::Font("Avenir-Heavy", 30));
    label->setTextAlignment(graphics::TextAlignment::center);
    label->setGradientFrom(Color::rgb(1, 0, 0));
    label->setGradientTo(Color::rgb(0, 0, 1));
    canvas->addSubview(label);

    // An opaque square logo with a transparent left half.
    auto logo =
        makeImage(40, 40, 2, [](int x, int) { return x < 20 ? Color::clearColor() : Color::rgb(0, 1, 0); });
    auto tinted = gradientTinted(*logo, {Color::whiteColor(), Color::darkGrayColor()});
    auto imageView = ui::ImageView::create({40, 60, 20, 20});
    imageView->setImage(tinted);
    canvas->addSubview(imageView);

    graphics::beginImageContext(canvas->frame().size, false, 0);
    ASSERT_TRUE(canvas->drawViewHierarchy(canvas->bounds(), true));
    auto rendered = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    ASSERT_TRUE(rendered);

    testsupport::TemporaryDirectory folder;
    const auto file = folder / "canvas.png";
    {
        auto encoded = graphics::encodePNG(*rendered);
        ASSERT_TRUE(encoded) << encoded.error().message;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(encoded->data()), std::streamsize(encoded->size()));
    }
    auto saved = graphics::Image::load(file, 2);
    ASSERT_TRUE(saved) << saved.error().message;
    const graphics::Image& image = **saved;
    ASSERT_EQ(image.pixelWidth(), 200);
    ASSERT_EQ(image.pixelHeight(), 240);

    // The label's row of bars: fully covered pixels take the gradient's colour of their column over
    // the background; between the bars the background shows.
    const int row = 40;
    int bars = 0;
    for (int x = 0; x < 200; ++x) {
        const Color pixel = image.colorAt(x, row);
        const Color gradient = mix(Color::rgb(1, 0, 0), Color::rgb(0, 0, 1), (x + 0.5) / 200);
        if (pixel.red + pixel.blue > 0.95 && std::abs(pixel.green - 0) < 0.02) {
            ++bars;
            EXPECT_TRUE(pixelNear(image, x, row, gradient, 3.0 / 255)) << x;
        }
    }
    EXPECT_GT(bars, 20);
    EXPECT_TRUE(pixelNear(image, 100, 100, background));

    // The tinted logo: transparent half shows the background, covered half white at the bottom row,
    // dark grey at the top row, the even mix in the middle.
    EXPECT_TRUE(pixelNear(image, 85, 140, background));
    EXPECT_TRUE(pixelNear(image, 110, 159, mix(Color::whiteColor(), Color::darkGrayColor(), 0.5 / 40)));
    EXPECT_TRUE(pixelNear(image, 110, 120, mix(Color::whiteColor(), Color::darkGrayColor(), 39.5 / 40)));
    EXPECT_TRUE(pixelNear(image, 110, 140, mix(Color::whiteColor(), Color::darkGrayColor(), 19.5 / 40)));
    graphics::setMainScreenScale(3);
}

} // namespace
