/*
 * Paints a gradient bitmap at the benchmark screen size, with a pattern that shifts with the
 * variant, and wraps it as an image. The JPEG form encodes that image and throws when encoding
 * fails.
 */
#include "bench/support/SampleWallpaper.h"

#include "platform/graphics/JpegCodec.h"

#include <cmath>
#include <stdexcept>

namespace benchsupport {

graphics::ImagePtr sampleWallpaper(int variant)
{
    constexpr int width = sampleWallpaperWidth;
    constexpr int height = sampleWallpaperHeight;
    auto bitmap = graphics::Bitmap::create(width, height, graphics::Bitmap::Fill::uninitialized).value();
    const double phase = variant * 0.7;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < width; ++x) {
            const auto r = std::uint32_t(127 + 127 * std::sin(x * 0.01 + y * 0.003 + phase));
            const auto g = std::uint32_t(127 + 127 * std::cos(y * 0.007 - phase));
            // Alpha is always opaque. Red comes from a diagonal sine wave, green from a vertical
            // cosine, and blue rises along the diagonal; for variant 0 the pixel at (0, 0) is
            // 0xff7ffe00.
            row[x] = 0xff000000u | r << 16 | g << 8 | std::uint32_t((x + y) * 255 / (width + height));
        }
    }
    return graphics::Image::withBitmap(bitmap, 1, true);
}

std::vector<std::uint8_t> sampleWallpaperJpeg(int variant)
{
    auto bytes = graphics::encodeJPEG(*sampleWallpaper(variant), 0.9);
    if (!bytes) {
        throw std::runtime_error("cannot encode a sample wallpaper: " + bytes.error().message);
    }
    return std::move(*bytes);
}

} // namespace benchsupport
