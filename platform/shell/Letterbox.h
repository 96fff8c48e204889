#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/PixelRect.h"

namespace shell {

// Where the application's screen sits in a window of any size: as large as fits with its aspect ratio
// kept, centred, with bars on the two sides (or above and below) that it leaves free.
struct Letterbox {
    double scale = 1;
    // The screen's pixels in the window.
    graphics::PixelRect content;

    // The screen at exactly `scale`, from the window's top left corner (the window made to fit it).
    static Letterbox atScale(graphics::Size points, double scale);
    // The screen fitted into a window of this many pixels.
    static Letterbox fit(graphics::Size points, int windowWidth, int windowHeight);

    // The point of the screen under a window pixel; outside the screen's bounds when over a bar.
    graphics::Point toPoints(int x, int y) const;
    bool contains(int x, int y) const;
};

} // namespace shell
