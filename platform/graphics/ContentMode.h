#pragma once

namespace graphics {

// How content of one size is placed in a rectangle of another (an image view's image, for one).
enum class ContentMode {
    scaleToFill,
    scaleAspectFit,
    scaleAspectFill,
    redraw,
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
};

} // namespace graphics

#include "platform/graphics/Geometry.h"

namespace graphics {

// Where content of `content` size goes inside `bounds` for a mode (redraw stretches, as scaleToFill).
Rect placeContent(Size content, Rect bounds, ContentMode mode);

} // namespace graphics
