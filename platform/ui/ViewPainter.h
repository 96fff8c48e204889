#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Animator.h"

#include <functional>
#include <memory>

namespace ui {

class View;

// The steps that draw one view, each in the view's own space (`local` is {0, 0, width, height}), shared
// by the display pass and the compositor so that both paint a view alike. `alpha` fades what a step
// paints (the compositor's way to show a translucent view whose paints do not overlap).
class ViewPainter {
public:
    // The corner radius as drawn: at most half the shorter side.
    static double cornerRadius(const View& view, graphics::Rect local);

    // The shadow follows the view's shape, which only a view with a background colour has.
    static bool hasShadow(const View& view);
    // Where the shadow paints; empty without one.
    static graphics::Rect shadowRect(const View& view, graphics::Rect local);
    static void paintShadow(const View& view, graphics::GraphicsContext& context, graphics::Rect local);

    static bool hasBackground(const View& view);
    static void paintBackground(const View& view, graphics::GraphicsContext& context, graphics::Rect local,
                                double alpha = 1);
    // The view's own `draw`, in bounds coordinates, with `context` current on the image-context stack.
    static void paintDrawing(View& view, const std::shared_ptr<graphics::GraphicsContext>& context);

    // A curl: `paintContent` (steps 3 to 7) into the part the old page has uncovered, the old snapshot over
    // the part still lifting off.
    static void paintCurl(graphics::GraphicsContext& context, const TransitionState& transition,
                          graphics::Rect local, double alpha, const std::function<void()>& paintContent);

    static bool hasBorder(const View& view);
    static void paintBorder(const View& view, graphics::GraphicsContext& context, graphics::Rect local,
                            double alpha = 1);
};

} // namespace ui
