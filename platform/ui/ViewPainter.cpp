/*
 * Draws the parts of one view's look (shadow, background, its own drawing, a page curl and border)
 * through static functions that read the view's presentation values and keep no state. Each paint
 * step checks its own `has` test first and returns without drawing when it fails, so callers can
 * call it every time. Shadow, background and border all take their shape from `cornerRadius`, so
 * the three outlines line up.
 */
#include "platform/ui/ViewPainter.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

namespace {

// A few widening rings stand in for the blur.
constexpr int shadowRings = 4;

} // namespace

double ViewPainter::cornerRadius(const View& view, graphics::Rect local)
{
    // A radius of 20 on a 30 by 10 rect becomes min(20, 5) = 5, so a short view turns into a pill
    // and its corners do not overlap.
    return std::min(view.cornerRadius(), std::min(local.width(), local.height()) / 2);
}

bool ViewPainter::hasShadow(const View& view)
{
    // A clear view has no shape that could be known cheaply.
    return view.shadowOpacity() > 0 && !view.shadowColor().isClear() && hasBackground(view);
}

graphics::Rect ViewPainter::shadowRect(const View& view, graphics::Rect local)
{
    if (!hasShadow(view)) {
        return {};
    }
    const auto offset = view.shadowOffset();
    const double blur = view.shadowRadius();
    // A negative inset grows the rect by the blur on every side. For local {0, 0, 100, 50}, offset
    // (0, 4) and blur 6, the result is {-6, -2, 112, 62}, which is the extent of the widest ring
    // in `paintShadow`.
    return local.offsetBy(offset.width, offset.height).insetBy(-blur, -blur);
}

void ViewPainter::paintShadow(const View& view, graphics::GraphicsContext& context, graphics::Rect local)
{
    if (!hasShadow(view)) {
        return;
    }
    const double radius = cornerRadius(view, local);
    const auto offset = view.shadowOffset();
    const double blur = view.shadowRadius();
    const auto color = view.shadowColor();
    // Rings go from the widest (spread = blur) to the narrowest (spread 0), five in all, each with
    // a fifth of the alpha. They stack, so the centre gets the most cover and the edge fades out.
    // Blur 8 gives spreads 8, 6, 4, 2 and 0.
    for (int i = shadowRings; i >= 0; --i) {
        const double spread = blur * i / shadowRings;
        context.setFillColor(color.withAlpha(color.alpha * view.shadowOpacity() / (shadowRings + 1)));
        context.fillRoundedRect(local.offsetBy(offset.width, offset.height).insetBy(-spread, -spread),
                                radius + spread);
    }
}

bool ViewPainter::hasBackground(const View& view)
{
    const auto background = view.presentationBackgroundColor();
    return background && !background->isClear();
}

void ViewPainter::paintBackground(const View& view, graphics::GraphicsContext& context, graphics::Rect local,
                                  double alpha)
{
    const auto background = view.presentationBackgroundColor();
    if (!background || background->isClear()) {
        return;
    }
    // The colour's own alpha is kept: a background of alpha 0.5 drawn with `alpha` 0.4 paints at
    // 0.2.
    context.setFillColor(background->withAlpha(background->alpha * alpha));
    context.fillRoundedRect(local, cornerRadius(view, local));
}

void ViewPainter::paintDrawing(View& view, const std::shared_ptr<graphics::GraphicsContext>& context)
{
    graphics::GraphicsContext::SavedState drawing(*context);
    const auto bounds = view.bounds();
    // This makes `drawRect` see bounds coordinates. With a bounds origin of (0, 40), content at y
    // = 40 lands at the top of the view.
    context->translate(-bounds.minX(), -bounds.minY());
    graphics::pushContext(context);
    view.drawRect(*context, bounds);
    graphics::popContext();
}

void ViewPainter::paintCurl(graphics::GraphicsContext& context, const TransitionState& transition,
                            graphics::Rect local, double alpha, const std::function<void()>& paintContent)
{
    {
        graphics::GraphicsContext::SavedState saved(context);
        // The first pass draws only into the part the old page has uncovered. The scope drops this
        // clip before the snapshot pass.
        context.clipToRect(transition.uncoveredPart(local));
        paintContent();
    }
    if (const auto curling = transition.curlingPart(local); transition.snapshot && curling.height() > 0) {
        graphics::GraphicsContext::SavedState saved(context);
        context.clipToRect(curling);
        // The snapshot is drawn over the whole of `local` and then clipped, so it stays in place
        // and is not squeezed into the strip. With no snapshot, or an empty strip, only the new
        // content shows.
        context.drawImageUpright(*transition.snapshot, local, graphics::ContentMode::scaleToFill,
                                 std::nullopt, alpha);
    }
}

bool ViewPainter::hasBorder(const View& view)
{
    return view.borderWidth() > 0 && !view.borderColor().isClear();
}

void ViewPainter::paintBorder(const View& view, graphics::GraphicsContext& context, graphics::Rect local,
                              double alpha)
{
    if (!hasBorder(view)) {
        return;
    }
    const double w = view.borderWidth();
    const auto color = view.borderColor();
    context.setStrokeColor(color.withAlpha(color.alpha * alpha));
    context.setLineWidth(w);
    // The stroke straddles its path, so moving the path in by half the width keeps the line inside
    // `local`. The radius shrinks by the same amount to stay concentric with the background, down
    // to 0 at least. Width 4 and radius 10 give a path inset by 2 with radius 8.
    context.strokeRoundedRect(local.insetBy(w / 2, w / 2), std::max(0.0, cornerRadius(view, local) - w / 2));
}

} // namespace ui
