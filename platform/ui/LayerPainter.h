#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PixelRect.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Layer.h"

#include <cstdint>
#include <memory>
#include <optional>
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
 * 5. An image that maps one pixel to one device pixel, only moved by a fraction of a pixel, is sampled
 *    straight into the frame.
 * 6. An opaque fill of whole pixels (a background, the backdrop) waits until something else paints over
 *    it, and then the part beneath that paint is painted first. An image that covers those pixels
 *    whatever lies beneath, or that only needs their colour, takes its place: a page over a black
 *    gallery is painted once, not twice, also where another paint touched some of the gallery first.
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
    void paintImage(const Layer& layer, double alpha);
    // An image that maps one pixel to one device pixel, only moved by a fraction of a pixel, sampled
    // straight into the frame: Cairo's bilinear sampling takes several times as long. Returns the pixels
    // done (none when the image is not such a one), which leaves the rim to Cairo.
    graphics::PixelRect sampleShiftedImage(const Layer& layer, double alpha);
    bool compositeStore(const Layer& layer, double alpha);
    // The clips above `layer` that cut `device` pixels at a fraction of a pixel or along a curve.
    std::vector<ClipShape> clipsCutting(const Layer& layer, graphics::PixelRect device) const;
    // Paints `paint` with only `rect` (within the current pass) to paint.
    template <typename Paint> void inPass(graphics::PixelRect rect, Paint&& paint);
    // Pixels that no clip above `layer` cuts at a fraction of a pixel or along a curve.
    graphics::PixelRect uncutPixels(const Layer& layer) const;
    // True when no two paints of the view and its subviews within `within` overlap and none overlaps
    // itself, without the background when it is left out.
    bool paintsApart(const Layer& layer, bool withoutBackground, graphics::PixelRect within) const;
    // True when the view's opaque background lies, all over `area`, on pixels of the very same colour.
    bool backgroundMatchesBeneath(const Layer& layer, graphics::PixelRect area) const;
    bool shows(graphics::PixelRect rect, int order) const;
    void clipToDevice(graphics::PixelRect rect);
    graphics::Rect toUser(graphics::PixelRect rect) const;

    // An opaque fill of a colour, not painted yet (see paint).
    struct PendingFill {
        graphics::Color color;
        std::uint32_t pixel; // the colour as Cairo paints it
        graphics::Region region;
    };
    void deferFill(graphics::Color color, graphics::PixelRect rect);
    // Paints what of the pending fills lies in `rect`: something else is about to paint there.
    void touch(graphics::PixelRect rect);
    // The colour all of `rect` is to have, when one pending fill holds it.
    std::optional<std::uint32_t> pendingColor(graphics::PixelRect rect) const;
    // `rect` is painted over whatever lies beneath: the fills pending there need not be painted.
    void consume(graphics::PixelRect rect);
    void paintFill(graphics::Color color, const graphics::Region& region);
    // Whether the view's own background may wait as a pending fill, and over which pixels.
    std::optional<graphics::PixelRect> deferrableBackground(const Layer& layer, double alpha) const;

    const LayerTree& tree_;
    std::shared_ptr<graphics::GraphicsContext> context_;
    std::vector<PendingFill> pending_;
    graphics::Color backdrop_;
    // What the current pass paints: the damaged rectangle, or a part of it.
    graphics::PixelRect clip_;
    int groupDepth_ = 0;
};

} // namespace ui
