/*
 * Helpers for tests that read pixels back from images. They convert straight colours into
 * premultiplied ARGB32 words and build images from a per-pixel colour function. They also compare
 * one pixel with a tolerance, list every pixel with nonzero alpha, and mix two colours linearly.
 */
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace graphicstest {

// A premultiplied ARGB32 word from a straight colour.
inline std::uint32_t argb(graphics::Color c)
{
    // Each 0...1 channel is scaled to 255 and rounded half away from zero. For example, red at
    // alpha 0.5 gives alpha 128 and red 128, which is 0x80800000.
    auto byte = [](double v) { return std::uint32_t(std::lround(v * 255)); };
    return byte(c.alpha) << 24 | byte(c.red * c.alpha) << 16 | byte(c.green * c.alpha) << 8 | byte(c.blue * c.alpha);
}

// An image whose stored pixel (x, y) is `colorAt(x, y)`.
inline std::shared_ptr<const graphics::Image> makeImage(int width, int height, double scale,
                                                        const std::function<graphics::Color(int, int)>& colorAt)
{
    // Pixels are stored row by row, so pixel (x, y) is at index y * width + x.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(argb(colorAt(x, y)));
        }
    }
    return graphics::Image::create(width, height, scale, pixels).value();
}

// Premultiplied channels compared within `tolerance` (0...1), so that a clear pixel matches any clear one.
inline ::testing::AssertionResult pixelNear(const graphics::Image& image, int x, int y, graphics::Color expected,
                                            double tolerance = 2.5 / 255)
{
    const std::uint32_t actual = image.pixel(x, y);
    const std::uint32_t wanted = argb(expected);
    // Alpha and the three premultiplied colour bytes are compared one by one. The default
    // tolerance of 2.5/255 lets each byte differ by up to 2.
    for (int shift : {24, 16, 8, 0}) {
        const double a = ((actual >> shift) & 0xff) / 255.0;
        const double b = ((wanted >> shift) & 0xff) / 255.0;
        if (std::abs(a - b) > tolerance) {
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                 << image.colorAt(x, y).description() << ", expected "
                                                 << expected.description();
        }
    }
    return ::testing::AssertionSuccess();
}

// Every pixel (x, y) that holds any ink, that is any alpha.
inline std::vector<std::pair<int, int>> inkedPixels(const graphics::Image& image)
{
    std::vector<std::pair<int, int>> inked;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // The top byte is alpha, so any nonzero alpha counts as ink however faint.
            if ((image.pixel(x, y) >> 24) != 0) {
                inked.emplace_back(x, y);
            }
        }
    }
    return inked;
}

// Interpolates straight channels and alpha alike: f = 0 gives a and f = 1 gives b. For example,
// mix of opaque red and opaque blue at 0.5 is (0.5, 0, 0.5, 1).
inline graphics::Color mix(graphics::Color a, graphics::Color b, double f)
{
    return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f,
            a.alpha + (b.alpha - a.alpha) * f};
}

} // namespace graphicstest
