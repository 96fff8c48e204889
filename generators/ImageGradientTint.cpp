#include "generators/ImageGradientTint.h"

#include "platform/graphics/Gradient.h"
#include "platform/graphics/ImageContext.h"

using graphics::Color;
using graphics::Image;

std::shared_ptr<const Image> gradientTinted(const Image& image, const std::vector<Color>& colors)
{
    const graphics::Size size = image.size();
    const auto outer = graphics::currentContext();
    graphics::beginImageContext(size, false, image.scale());
    const auto context = graphics::currentContext();
    // The context below ours is not ours to draw into or end.
    if (!context || context == outer) {
        return Image::empty();
    }
    const double w = size.width;
    const double h = size.height;

    // Upward y: (0, 0) is the bottom-left corner, so the mask's first stored row lands on top, upright.
    context->translate(0, h);
    context->scale(1, -1);
    context->setBlendMode(graphics::BlendMode::normal);

    const auto gradient = graphics::Gradient::create(colors);
    context->clipToMask({0, 0, w, h}, image);
    if (gradient) {
        context->drawLinearGradient(*gradient, {0, 0}, {0, h}, graphics::gradientDrawsAfterEndLocation);
    }

    auto result = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    return result ? result : Image::empty();
}
