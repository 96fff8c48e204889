#include "platform/ui/Compositor.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/LayerPainter.h"
#include "platform/ui/View.h"

namespace ui {

Compositor::Compositor(double scale, graphics::Color backdrop) : scale_(scale), backdrop_(backdrop) {}

void Compositor::setScale(double scale)
{
    if (scale != scale_) {
        scale_ = scale;
        valid_ = false;
    }
}

bool Compositor::needsFrame(const View& root) const
{
    // What follows the clock may have moved on: a frame at every refresh draws it when it has.
    return !valid_ || &root != root_ || root.hierarchyVersion() != rootVersion_ || showedClockContent_;
}

graphics::Region Compositor::compose(View& root, const std::shared_ptr<graphics::Bitmap>& frame)
{
    if (!frame) {
        return {};
    }
    const double now = dispatch::MainQueue::current().now();
    const bool whole = !valid_ || frame != frame_.lock() || &root != root_;
    // Presentation values follow the clock; animation steps mark the hierarchy, but a frame may be asked
    // for between two of them.
    const bool timeMoved = now != lastTime_ && !Animator::runningAnimations().empty();
    if (!whole && root.hierarchyVersion() == rootVersion_ && !hadLiveContent_ && !showedClockContent_ &&
        !timeMoved) {
        return {};
    }
    root.layoutIfNeeded();
    const graphics::PixelRect bounds{0, 0, frame->width(), frame->height()};
    if (whole) {
        records_.clear();
    }
    const LayerTree tree(root, scale_, bounds, records_, ++frameNumber_);
    graphics::Region damage = whole ? graphics::Region(bounds) : tree.damage();
    if (!damage.isEmpty()) {
        LayerPainter painter(tree, graphics::GraphicsContext::create(frame, scale_), backdrop_);
        for (const auto& rect : damage.rects()) {
            painter.paint(rect);
        }
    }
    root.clearHierarchyNeedsDisplay();
    frame_ = frame;
    root_ = &root;
    rootVersion_ = root.hierarchyVersion();
    lastTime_ = now;
    hadLiveContent_ = tree.hasLiveContent();
    showedClockContent_ = tree.showsClockContent();
    valid_ = true;
    return damage;
}

} // namespace ui
