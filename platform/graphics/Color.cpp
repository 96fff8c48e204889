/*
 * Builds a Color from a packed 0xRRGGBB word, and formats one as rgba text with three decimals.
 */
#include "platform/graphics/Color.h"

#include <cstdio>

namespace graphics {

Color Color::fromHex(std::uint32_t rgb, double alpha)
{
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

std::string Color::description() const
{
    char text[96];
    std::snprintf(text, sizeof text, "rgba(%.3f, %.3f, %.3f, %.3f)", red, green, blue, alpha);
    return text;
}

} // namespace graphics
