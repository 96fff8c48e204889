#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PixelRect.h"
#include "platform/ui/Layer.h"

#include <memory>
#include <vector>

namespace ui {

class LayerTree;

/*
 * Paints a frame's layers into the frame within one damaged rectangle, back to front, so that the
 * pixels come out as a full redraw of the hierarchy would paint them (to within rounding):
 *
 * 1. Only what lies in the rectangle is painted, and of that only what no opaque content painted later
 *    covers; the frame's backdrop lies under everything.
 * 2. A translucent view whose paints do not overlap one another (a lone image view) is painted straight,
 *    its alpha multiplied into each paint. One whose paints overlap goes through a transparency layer
 *    bounded to what of it shows in the rectangle. A translucent view's opaque background over the same
 *    colour changes nothing and is left out, which often makes the rest a single paint.
 * 3. Backgrounds are filled and images painted from their image. Cached content is drawn into a backing
 *    store where the view lies within a device pixel, and copied from there while neither its content
 *    nor that position within a pixel changes.
 * 4. A cross-dissolve blends the old snapshot with one of the new content, taken again only when that
 *    content changes, straight into the frame; a curl shows the old snapshot over the part still covered.
 */
class LayerPainter {
public:
    LayerPainter(const LayerTree& tree, std::shared_ptr<graphics::GraphicsContext> frame,
                 graphics::Color backdrop);

    void paint(graphics::PixelRect damage);

private:
    void paintLayer(const Layer& layer, double alpha);
    void paintContents(const Layer& layer, double alpha, bool withoutBackground);
    void paintBody(const Layer& layer, double alpha, bool withoutBackground);
    void paintOwnContent(const Layer& layer, double alpha);
    void paintDissolve(const Layer& layer, double alpha);
    void paintCurl(const Layer& layer, double alpha);
    bool compositeStore(const Layer& layer, double alpha);
    // The clips above `layer` that cut `device` pixels at a fraction of a pixel or along a curve.
    std::vector<ClipShape> clipsCutting(const Layer& layer, graphics::PixelRect device) const;
    bool paintsApart(const Layer& layer, bool withoutBackground) const;
    bool backgroundMatchesBeneath(const Layer& layer) const;
    bool shows(graphics::PixelRect rect, int order) const;
    void clipToDevice(graphics::PixelRect rect);
    graphics::Rect toUser(graphics::PixelRect rect) const;

    const LayerTree& tree_;
    std::shared_ptr<graphics::GraphicsContext> context_;
    graphics::Color backdrop_;
    graphics::PixelRect damage_;
    int groupDepth_ = 0;
};

} // namespace ui
