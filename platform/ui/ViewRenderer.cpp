#include "platform/ui/ViewRenderer.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

namespace {

using graphics::GraphicsContext;
using ContextPtr = std::shared_ptr<GraphicsContext>;

void drawView(View& view, const ContextPtr& context, bool atOrigin);

// Steps 3 to 7: everything inside the view's own space.
void drawContent(View& view, const ContextPtr& context, graphics::Rect local)
{
    GraphicsContext& g = *context;
    GraphicsContext::SavedState saved(g);
    const double radius = std::min(view.cornerRadius(), std::min(local.width(), local.height()) / 2);
    if (view.clipsToBounds()) {
        g.clipToRoundedRect(local, radius);
    }
    if (auto background = view.presentationBackgroundColor(); background && !background->isClear()) {
        g.setFillColor(*background);
        g.fillRoundedRect(local, radius);
    }
    {
        GraphicsContext::SavedState drawing(g);
        const auto bounds = view.bounds();
        g.translate(-bounds.minX(), -bounds.minY());
        graphics::pushContext(context);
        view.drawRect(g, bounds);
        graphics::popContext();
    }
    {
        GraphicsContext::SavedState children(g);
        const auto bounds = view.bounds();
        g.translate(-bounds.minX(), -bounds.minY());
        // Copy: drawing must not be disturbed by a draw hook that edits the hierarchy.
        auto subviews = view.subviews();
        for (const auto& child : subviews) {
            drawView(*child, context, false);
        }
    }
    if (view.borderWidth() > 0 && !view.borderColor().isClear()) {
        const double w = view.borderWidth();
        g.setStrokeColor(view.borderColor());
        g.setLineWidth(w);
        g.strokeRoundedRect(local.insetBy(w / 2, w / 2), std::max(0.0, radius - w / 2));
    }
}

void drawWithTransition(View& view, const ContextPtr& context, graphics::Rect local, const TransitionState& transition)
{
    GraphicsContext& g = *context;
    const double p = transition.progress;
    if (transition.kind == transitionCurlUp || transition.kind == transitionCurlDown) {
        // The old page lifts off from one edge and uncovers the new content under it.
        const double oldHeight = local.height() * (1 - p);
        const bool up = transition.kind == transitionCurlUp;
        const graphics::Rect oldPart{local.minX(), up ? local.minY() : local.maxY() - oldHeight, local.width(), oldHeight};
        const graphics::Rect newPart{local.minX(), up ? local.minY() + oldHeight : local.minY(), local.width(),
                                     local.height() - oldHeight};
        {
            GraphicsContext::SavedState saved(g);
            g.clipToRect(newPart);
            drawContent(view, context, local);
        }
        if (transition.snapshot && oldHeight > 0) {
            GraphicsContext::SavedState saved(g);
            g.clipToRect(oldPart);
            g.drawImageUpright(*transition.snapshot, local);
        }
        return;
    }
    g.beginTransparencyLayer(p);
    drawContent(view, context, local);
    g.endTransparencyLayer();
    if (transition.snapshot) {
        g.beginTransparencyLayer(1 - p);
        g.drawImageUpright(*transition.snapshot, local);
        g.endTransparencyLayer();
    }
}

void drawShadow(View& view, GraphicsContext& g, graphics::Rect local)
{
    if (view.shadowOpacity() <= 0 || view.shadowColor().isClear()) {
        return;
    }
    auto background = view.presentationBackgroundColor();
    if (!background || background->isClear()) {
        return; // the shadow follows the view's shape, and a clear view has none we can know cheaply
    }
    const double radius = std::min(view.cornerRadius(), std::min(local.width(), local.height()) / 2);
    const auto offset = view.shadowOffset();
    const double blur = view.shadowRadius();
    // A few widening rings stand in for the blur.
    constexpr int rings = 4;
    const auto color = view.shadowColor();
    for (int i = rings; i >= 0; --i) {
        const double spread = blur * i / rings;
        g.setFillColor(color.withAlpha(color.alpha * view.shadowOpacity() / (rings + 1)));
        g.fillRoundedRect(local.offsetBy(offset.width, offset.height).insetBy(-spread, -spread), radius + spread);
    }
}

void drawView(View& view, const ContextPtr& context, bool atOrigin)
{
    const double alpha = view.presentationAlpha();
    if (view.isHidden() || alpha <= 0) {
        return;
    }
    GraphicsContext& g = *context;
    GraphicsContext::SavedState saved(g);
    const auto frame = view.presentationFrame();
    if (!atOrigin) {
        g.translate(frame.minX(), frame.minY());
    }
    const graphics::Rect local{0, 0, frame.width(), frame.height()};
    const bool layered = alpha < 1;
    if (layered) {
        g.beginTransparencyLayer(alpha);
    }
    drawShadow(view, g, local);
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
    if (size.width <= 0 || size.height <= 0) {
        return true;
    }
    GraphicsContext::SavedState saved(*context);
    context->translate(rect.minX(), rect.minY());
    context->scale(rect.width() / size.width, rect.height() / size.height);
    drawView(view, context, true);
    return true;
}

graphics::ImagePtr ViewRenderer::snapshot(View& view)
{
    const auto size = view.bounds().size;
    if (size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    graphics::beginImageContext(size, false, 0);
    auto context = graphics::currentContext();
    graphics::ImagePtr image;
    if (context) {
        drawContent(view, context, {0, 0, size.width, size.height});
        image = graphics::imageFromCurrentContext();
        graphics::endImageContext();
    }
    return image;
}

} // namespace ui
