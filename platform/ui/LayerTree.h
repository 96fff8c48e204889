#pragma once

#include "platform/graphics/PixelRect.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerRecord.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ui {

class View;

using LayerRecords = std::unordered_map<const View*, LayerRecord>;

/*
 * The layers of one frame: the visible views of a hierarchy with their presentation values, in device
 * pixels at one scale, and what changed since the frame before.
 *
 * 1. Each visible view (not hidden, alpha above 0, a finite frame) becomes a layer, children back to
 *    front. A layer knows how its content reaches the frame (see LayerContent), where it paints, the
 *    clips above it, and what it covers with opaque pixels when nothing above it is translucent.
 * 2. A view's record keeps its state from the frame before. A view whose state differs, that is new or
 *    that is gone damages its old and its new rectangle; nothing else does.
 * 3. Views under a cross-dissolving view show through its snapshot: they are layers for damage only.
 */
class LayerTree {
public:
    struct Occluder {
        graphics::PixelRect rect;
        int order;
    };

    LayerTree(View& root, double scale, graphics::PixelRect frame, LayerRecords& records,
              std::uint64_t frameNumber);
    LayerTree(const LayerTree&) = delete;
    LayerTree& operator=(const LayerTree&) = delete;

    double scale() const { return scale_; }
    graphics::PixelRect frame() const { return frame_; }
    // Null when the root itself does not show.
    const Layer* root() const { return root_.get(); }
    const graphics::Region& damage() const { return damage_; }
    // True when a view draws afresh in every frame (a live blur).
    bool hasLiveContent() const { return live_; }
    // True when some of a view whose drawing follows the clock (a spinner) shows.
    bool showsClockContent() const { return clockShown_; }

    // What of `rect` no opaque content painted after `order` covers.
    graphics::Region visible(graphics::PixelRect rect, int order) const;

private:
    struct Context;
    bool build(View& view, Layer* parent, Layer& layer, const Context& context);
    void describeContent(View& view, Layer& layer);
    const std::optional<graphics::Rect>& drawingBounds(View& view, LayerRecord& record);
    LayerRecord& recordFor(View& view);
    void prune();

    double scale_;
    graphics::PixelRect frame_;
    LayerRecords& records_;
    std::uint64_t frameNumber_;
    std::unique_ptr<Layer> root_;
    graphics::Region damage_;
    std::vector<Occluder> occluders_;
    int order_ = 0;
    bool live_ = false;
    std::vector<Occluder> clocked_; // where views that follow the clock paint, and when
    bool clockShown_ = false;
};

} // namespace ui
