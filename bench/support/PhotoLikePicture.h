#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace benchsupport {

// Smooth shapes with fine noise, so that an encoder meets a photo's mix of flat and busy blocks. The
// shapes scale with the picture (a larger one is the same scene in more pixels); the noise is per pixel.
// Drawn into `bitmap`, whose size is the picture's.
inline void paintPhotoLike(graphics::Bitmap& bitmap)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    const double unit = 1170.0 / width;
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = bitmap.row(y);
        const double v = y * unit;
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            auto channel = [&](double c) { return std::uint32_t(std::clamp(int(c * 255) + noise, 0, 255)); };
            const double u = x * unit;
            const double r = 0.5 + 0.5 * std::sin(u * 0.013 + v * 0.004);
            const double g = 0.5 + 0.5 * std::sin(v * 0.009) * std::cos(u * 0.02);
            const double b = (double(x) / width + double(y) / height) / 2;
            row[x] = 0xff000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
}

inline std::shared_ptr<const graphics::Image> photoLikeImage(int width, int height, double scale = 1)
{
    auto bitmap = graphics::Bitmap::create(width, height, graphics::Bitmap::Fill::uninitialized).value();
    paintPhotoLike(*bitmap);
    return graphics::Image::withBitmap(bitmap, scale, true);
}

// The picture as a JPEG file. Its pixels are this function's own and go back to the system with it:
// a pixel buffer let go through graphics::Bitmap may be kept for reuse, and a memory benchmark that
// makes its file first would count the kept buffer in its baseline.
inline std::vector<std::uint8_t> photoLikeJpeg(int width, int height)
{
    const int stride = width * 4;
    std::vector<std::uint8_t> pixels(std::size_t(stride) * std::size_t(height));
    auto bitmap = graphics::Bitmap::wrap(pixels.data(), width, height, stride).value();
    paintPhotoLike(*bitmap);
    return graphics::encodeJPEG(*graphics::Image::withBitmap(bitmap, 1, true), 0.9).value();
}

} // namespace benchsupport
