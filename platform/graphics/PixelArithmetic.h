#pragma once

#include <cstdint>

namespace graphics {

// Arithmetic on premultiplied ARGB32 pixels; blending works two channels at a time in the 16-bit lanes of a
// word. Plain inline functions, so that the loops calling them vectorise for whichever instruction set those
// loops are built for.

// c × m / 255 on each channel, rounded exactly.
inline std::uint32_t scaleByAlpha(std::uint32_t c, std::uint32_t m)
{
    std::uint32_t rb = (c & 0x00ff00ffu) * m + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((c >> 8) & 0x00ff00ffu) * m + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

// `source` over `destination`.
inline std::uint32_t sourceOver(std::uint32_t source, std::uint32_t destination)
{
    return source + scaleByAlpha(destination, 255 - (source >> 24));
}

// The straight colour of a premultiplied pixel, for those who blend it themselves (PNG files, window
// icons); rounded to nearest, fully transparent pixels become 0.
inline std::uint32_t unpremultiplied(std::uint32_t pixel)
{
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 0 || alpha == 255) {
        return alpha == 0 ? 0 : pixel;
    }
    auto channel = [&](int shift) {
        const std::uint32_t value = ((pixel >> shift) & 0xff) * 255 + alpha / 2;
        return (value / alpha < 255 ? value / alpha : 255) << shift;
    };
    return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

} // namespace graphics
