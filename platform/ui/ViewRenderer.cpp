/*
 * Walks a view tree depth first. `drawView` handles one view's placement, visibility, alpha layer,
 * shadow and choice of transition. `drawContent` paints the view's own space and recurses into its
 * subviews through `drawView`. `renderContent` draws that same content into a new image context;
 * this gives snapshots, and the new side of a cross-dissolve. The public entry points differ only
 * in how they set up the context before calling `drawView` or `renderContent`.
 */
#include "platform/ui/ViewRenderer.h"

#include "platform/graphics/Dissolve.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewPainter.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using graphics::GraphicsContext;
using ContextPtr = std::shared_ptr<GraphicsContext>;

// Declared ahead because `drawContent` and `drawView` call each other.
void drawView(View& view, const ContextPtr& context, bool atOrigin);

// Steps 3 to 7: everything inside the view's own space.
void drawContent(View& view, const ContextPtr& context, graphics::Rect local)
{
    GraphicsContext& g = *context;
    GraphicsContext::SavedState saved(g);
    if (view.clipsToBounds()) {
        // This clip sits inside `saved`, so it covers background, drawing, subviews and border,
        // and it ends when `drawContent` returns.
        g.clipToRoundedRect(local, ViewPainter::cornerRadius(view, local));
    }
    ViewPainter::paintBackground(view, g, local);
    ViewPainter::paintDrawing(view, context);
    {
        GraphicsContext::SavedState children(g);
        const auto bounds = view.bounds();
        // Subview frames are in the parent's bounds space, so the shift matches the one in
        // `paintDrawing`. The inner scope undoes it before the border, which is painted in local
        // space.
        g.translate(-bounds.minX(), -bounds.minY());
        // Copy: drawing must not be disturbed by a draw hook that edits the hierarchy.
        auto subviews = view.subviews();
        for (const auto& child : subviews) {
            // false: each child moves to its own frame origin.
            drawView(*child, context, false);
        }
    }
    ViewPainter::paintBorder(view, g, local);
}

graphics::ImagePtr renderContent(View& view, graphics::Size size, double scale)
{
    graphics::beginImageContext(size, false, scale);
    auto context = graphics::currentContext();
    if (!context) {
        return nullptr;
    }
    // Drawing starts at the image origin with `drawContent` alone, so the image holds no shadow,
    // no frame offset and no alpha layer.
    drawContent(view, context, {0, 0, size.width, size.height});
    auto image = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    return image;
}

graphics::ImagePtr dissolve(const graphics::ImagePtr& old, const graphics::ImagePtr& fresh, double p)
{
    if (!fresh || !fresh->hasBitmap()) {
        return nullptr;
    }
    const int w = fresh->pixelWidth();
    const int h = fresh->pixelHeight();
    // Old rows are passed only when the old image matches the fresh one pixel for pixel; in any
    // other case null goes in their place.
    const bool haveOld = old && old->hasBitmap() && old->pixelWidth() == w && old->pixelHeight() == h;
    auto bitmap = graphics::Bitmap::create(w, h, graphics::Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return nullptr;
    }
    const auto weight = ViewRenderer::dissolveWeight(p);
    for (int y = 0; y < h; ++y) {
        graphics::dissolveRow((*bitmap)->row(y), haveOld ? old->bitmap()->row(y) : nullptr,
                              fresh->bitmap()->row(y), w, weight);
    }
    // The result keeps the fresh image's scale, so drawing it into `local` maps pixels the same
    // way the fresh content did.
    return graphics::Image::withBitmap(*bitmap, fresh->scale());
}

void drawWithTransition(View& view, const ContextPtr& context, graphics::Rect local,
                        const TransitionState& transition)
{
    GraphicsContext& g = *context;
    const double p = transition.progress;
    if (transition.isCurl()) {
        // The old page lifts off from one edge and uncovers the new content under it.
        ViewPainter::paintCurl(g, transition, local, 1, [&] { drawContent(view, context, local); });
        return;
    }
    // Rendering the new content at the snapshot's scale makes the pixel sizes match, so `haveOld`
    // can hold. Without a snapshot, the context's own density is used.
    const double scale = transition.snapshot ? transition.snapshot->scale() : g.pixelsPerPoint();
    auto mixed = dissolve(transition.snapshot, renderContent(view, local.size, scale), p);
    if (mixed) {
        g.drawImageUpright(*mixed, local);
    }
}

void drawView(View& view, const ContextPtr& context, bool atOrigin)
{
    const double alpha = view.presentationAlpha();
    // A hidden or fully transparent view skips its whole subtree, shadow included.
    if (view.isHidden() || alpha <= 0) {
        return;
    }
    const auto frame = view.presentationFrame();
    if (!std::isfinite(frame.minX()) || !std::isfinite(frame.minY()) || !std::isfinite(frame.width()) ||
        !std::isfinite(frame.height())) {
        return; // one broken frame must not poison the context for everything drawn after it
    }
    GraphicsContext& g = *context;
    GraphicsContext::SavedState saved(g);
    if (!atOrigin) {
        g.translate(frame.minX(), frame.minY());
    }
    const graphics::Rect local{0, 0, frame.width(), frame.height()};
    // The layer composites the view and its children as one group at `alpha`, so overlapping
    // children do not show through one another.
    const bool layered = alpha < 1;
    if (layered) {
        g.beginTransparencyLayer(alpha);
    }
    // The shadow comes before the content, outside the clip that `drawContent` sets and before the
    // transition branch, so it also shows during transitions.
    ViewPainter::paintShadow(view, g, local);
    if (auto transition = Animator::transitionState(view)) {
        drawWithTransition(view, context, local, *transition);
    } else {
        drawContent(view, context, local);
    }
    if (layered) {
        g.endTransparencyLayer();
    }
}

} // namespace

void ViewRenderer::render(View& root, const std::shared_ptr<graphics::GraphicsContext>& context)
{
    if (!context) {
        return;
    }
    // Layout runs first so frames are up to date. The needs-display flags are cleared only after
    // the whole tree has been drawn.
    root.layoutIfNeeded();
    drawView(root, context, true);
    root.clearHierarchyNeedsDisplay();
}

bool ViewRenderer::drawViewHierarchy(View& view, graphics::Rect rect, bool afterScreenUpdates)
{
    auto context = graphics::currentContext();
    if (!context) {
        return false;
    }
    if (afterScreenUpdates) {
        view.layoutIfNeeded();
    }
    const auto size = view.bounds().size;
    // An empty view or target draws nothing (and must not give the context a singular transform).
    if (!(size.width > 0 && size.height > 0 && rect.width() > 0 && rect.height() > 0)) {
        return true;
    }
    GraphicsContext::SavedState saved(*context);
    context->translate(rect.minX(), rect.minY());
    // This maps the bounds size onto `rect`: a 200 by 100 view in a 100 by 100 rect scales by 0.5
    // and 1.
    context->scale(rect.width() / size.width, rect.height() / size.height);
    drawView(view, context, true);
    return true;
}

graphics::ImagePtr ViewRenderer::snapshot(View& view)
{
    // A scale of 0 is passed through to `beginImageContext`.
    return contentImage(view, view.bounds().size, 0);
}

graphics::ImagePtr ViewRenderer::contentImage(View& view, graphics::Size size, double scale)
{
    if (size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    return renderContent(view, size, scale);
}

std::uint32_t ViewRenderer::dissolveWeight(double progress)
{
    // 0.5 gives 128, 1 gives 256, and -0.2 and 1.3 clamp to 0 and 256. `lround` rounds half away
    // from zero, so 0.002 × 256 = 0.512 gives 1.
    return static_cast<std::uint32_t>(std::lround(std::clamp(progress, 0.0, 1.0) * 256));
}

} // namespace ui
