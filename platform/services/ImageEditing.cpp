/*
 * Image helpers for the picker. thumbnail renders an aspect-filled square into a new bitmap. crop
 * copies a pixel rectangle out of an image's bitmap. centredSquare gives the editing step's
 * starting crop. Point sizes become pixels by multiplying by the scale and rounding.
 */
#include "platform/services/ImageEditing.h"

#include "platform/graphics/ContentMode.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include <vector>

namespace services {

foundation::Result<graphics::ImagePtr> ImageEditing::thumbnail(const graphics::Image& image, double side,
                                                               double scale)
{
    if (image.isEmpty()) {
        return foundation::Error{"no thumbnail of an empty image"};
    }
    // Example: side 80 at scale 2 gives a 160×160 bitmap.
    const int pixels = static_cast<int>(std::lround(side * scale));
    auto bitmap = graphics::Bitmap::create(pixels, pixels);
    if (!bitmap) {
        return bitmap.error();
    }
    {
        // The context is scoped so it is destroyed before the bitmap is wrapped into an image.
        auto context = graphics::GraphicsContext::create(*bitmap, scale, true);
        context->drawImageUpright(image, graphics::Rect(0, 0, side, side),
                                  graphics::ContentMode::scaleAspectFill);
    }
    return graphics::Image::withBitmap(*bitmap, scale, image.isOpaque());
}

foundation::Result<graphics::ImagePtr> ImageEditing::crop(const graphics::Image& image, graphics::Rect rect)
{
    if (image.isEmpty()) {
        return foundation::Error{"cannot crop an empty image"};
    }
    const double s = image.scale();
    // Points become pixels and are clamped to the bitmap. At scale 2, rect (10, 10, 50, 50) on a
    // 100×80-pixel image gives x 20..100 and y 20..80.
    const int x0 = std::max(0, static_cast<int>(std::lround(rect.minX() * s)));
    const int y0 = std::max(0, static_cast<int>(std::lround(rect.minY() * s)));
    const int x1 = std::min(image.pixelWidth(), static_cast<int>(std::lround(rect.maxX() * s)));
    const int y1 = std::min(image.pixelHeight(), static_cast<int>(std::lround(rect.maxY() * s)));
    // Also rejects a rectangle whose width or height rounds to zero pixels.
    if (x1 <= x0 || y1 <= y0) {
        return foundation::Error{"the crop rectangle lies outside the image"};
    }
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0));
    const auto& bitmap = *image.bitmap();
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row = bitmap.row(y);
        // Copies one row span at a time; each row is read as contiguous 32-bit pixels.
        pixels.insert(pixels.end(), row + x0, row + x1);
    }
    return graphics::Image::create(x1 - x0, y1 - y0, s, pixels);
}

graphics::Rect ImageEditing::centredSquare(graphics::Size size)
{
    const double side = std::min(size.width, size.height);
    // Example: a 300×200 size gives (50, 0, 200, 200).
    return {(size.width - side) / 2, (size.height - side) / 2, side, side};
}

} // namespace services
