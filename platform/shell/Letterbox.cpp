/*
 * Places a screen measured in points into a window measured in pixels and maps window pixels back
 * to points. atScale and fit each produce a scale and a pixel rectangle; toPoints and contains
 * read that rectangle.
 */
#include "platform/shell/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace shell {

Letterbox Letterbox::atScale(graphics::Size points, double scale)
{
    // Example: 390x844 points at scale 2 gives 780x1688 pixels at the origin.
    return {scale,
            {0, 0, static_cast<int>(std::lround(points.width * scale)),
             static_cast<int>(std::lround(points.height * scale))}};
}

Letterbox Letterbox::fit(graphics::Size points, int windowWidth, int windowHeight)
{
    // Zero or negative window sizes act as one pixel, so the scale stays positive.
    const int width = std::max(windowWidth, 1);
    const int height = std::max(windowHeight, 1);
    // The smaller ratio keeps the aspect: 390x844 in a 1000x1000 window takes about 1.185, giving
    // 462x1000 content at x offset 269.
    const double scale = std::min(width / points.width, height / points.height);
    // Rounding never makes the screen wider or taller than the window.
    const int contentWidth = std::clamp(static_cast<int>(std::lround(points.width * scale)), 1, width);
    const int contentHeight = std::clamp(static_cast<int>(std::lround(points.height * scale)), 1, height);
    return {scale, {(width - contentWidth) / 2, (height - contentHeight) / 2, contentWidth, contentHeight}};
}

graphics::Point Letterbox::toPoints(int x, int y) const
{
    // Reverses the mapping: pixel 269,0 in that example is point 0,0.
    return {(x - content.x) / scale, (y - content.y) / scale};
}

bool Letterbox::contains(int x, int y) const
{
    // Half-open, so the pixel at maxX or maxY lies outside.
    return x >= content.x && x < content.maxX() && y >= content.y && y < content.maxY();
}

} // namespace shell
