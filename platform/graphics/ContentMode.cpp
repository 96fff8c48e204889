/*
 * Computes the rectangle that content takes inside bounds. The stretch modes return bounds, the
 * aspect modes scale both sides by one factor, and the rest keep the content's size. The result is
 * centred, then pinned to the edges that the mode names.
 */
#include "platform/graphics/ContentMode.h"

#include <algorithm>

namespace graphics {

Rect placeContent(Size content, Rect bounds, ContentMode mode)
{
    // Empty content returns bounds at once, which also keeps the aspect modes from dividing by
    // zero.
    if (content.isEmpty()) {
        return bounds;
    }
    Size size = content;
    switch (mode) {
    case ContentMode::scaleToFill:
    case ContentMode::redraw:
        return bounds;
    case ContentMode::scaleAspectFit:
    case ContentMode::scaleAspectFill: {
        const double sx = bounds.width() / content.width;
        const double sy = bounds.height() / content.height;
        // Example: 200 x 100 content in 100 x 100 bounds gives sx 0.5 and sy 1. Fit takes 0.5,
        // giving 100 x 50 at y 25. Fill takes 1, giving 200 x 100 at x -50, overhanging both
        // sides.
        const double s = mode == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        size = {content.width * s, content.height * s};
        break;
    }
    default:
        break;
    }
    // Centred first; the next two switches each override one axis, so topLeft sets both.
    double x = bounds.midX() - size.width / 2;
    double y = bounds.midY() - size.height / 2;
    switch (mode) {
    case ContentMode::top:
    case ContentMode::topLeft:
    case ContentMode::topRight:
        y = bounds.minY();
        break;
    case ContentMode::bottom:
    case ContentMode::bottomLeft:
    case ContentMode::bottomRight:
        y = bounds.maxY() - size.height;
        break;
    default:
        break;
    }
    switch (mode) {
    case ContentMode::left:
    case ContentMode::topLeft:
    case ContentMode::bottomLeft:
        x = bounds.minX();
        break;
    case ContentMode::right:
    case ContentMode::topRight:
    case ContentMode::bottomRight:
        x = bounds.maxX() - size.width;
        break;
    default:
        break;
    }
    return {x, y, size.width, size.height};
}

} // namespace graphics
