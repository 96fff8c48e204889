#pragma once

#include <cstdint>

namespace graphics {

// Arithmetic on premultiplied ARGB32 pixels, two channels at a time in the 16-bit lanes of a word.
// Plain inline functions, so that the loops calling them vectorise for whichever instruction set
// those loops are built for.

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

} // namespace graphics
