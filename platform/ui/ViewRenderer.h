#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>

namespace ui {

class View;

/*
 * The display pass: draws a view hierarchy into a graphics context with the values on screen
 * (presentation values while animations run).
 *
 * For each view that is not hidden and not fully transparent, in its superview's content space:
 * 1. move to the view's frame origin; open a transparency layer when its alpha is below 1;
 * 2. paint the shadow (the view's rounded shape, offset, faded by the opacity) when there is one;
 * 3. clip to the bounds (rounded by the corner radius) when the view clips;
 * 4. fill the background colour in the rounded bounds;
 * 5. call the view's own draw with its context current on the image-context stack;
 * 6. shift by the bounds origin and draw the subviews, back to front;
 * 7. stroke the border inside the bounds;
 * 8. while a transition runs on the view, steps 3 to 7 are blended with the snapshot of its old content.
 */
class ViewRenderer {
public:
    // Lays `root` out if needed and draws it at the context's origin (its frame origin ignored).
    static void render(View& root, const std::shared_ptr<graphics::GraphicsContext>& context);
    // The same into the current context of the image-context stack, scaled into `rect`.
    static bool drawViewHierarchy(View& view, graphics::Rect rect, bool afterScreenUpdates);
    // The view's content (steps 3 to 7) as an image at the main screen's scale; null for an empty view.
    static graphics::ImagePtr snapshot(View& view);
    // The same for a size (the view's on screen) and a scale (0: the main screen's).
    static graphics::ImagePtr contentImage(View& view, graphics::Size size, double scale);
    // The weight of the new content in a cross-dissolve at `progress` (0 ... 1), out of 256.
    static std::uint32_t dissolveWeight(double progress);
};

} // namespace ui
