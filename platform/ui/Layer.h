#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/PixelRect.h"
#include "platform/ui/Animator.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ui {

class View;
struct LayerRecord;

// How a view's own content (its background and its `draw`) reaches the frame.
enum class LayerContent {
    none,   // neither a background nor drawing
    solid,  // a background colour only, filled while compositing
    image,  // an image view without a background: its image painted straight into the frame
    cached, // drawn once into a backing store, which is composited
    direct, // drawn into every frame that shows it: where `draw` paints is not known
};

// `rect` of a space in points whose (0, 0) lies at `origin` in device pixels, in device pixels.
inline graphics::Rect toDevice(graphics::Point origin, double scale, graphics::Rect rect)
{
    return {origin.x + scale * rect.minX(), origin.y + scale * rect.minY(), scale * rect.width(),
            scale * rect.height()};
}

// A clip that a view (or a transition) sets for what lies inside it: a rectangle (rounded by `radius`)
// in the view's own space, whose (0, 0) lies at `origin` in device pixels.
struct ClipShape {
    graphics::Point origin;
    graphics::Rect rect;
    double radius = 0;
    friend bool operator==(const ClipShape&, const ClipShape&) = default;

    graphics::Rect deviceRect(double scale) const { return toDevice(origin, scale, rect); }
};

// Everything about how a view showed in a frame that decides its pixels: when it differs from the
// frame before, the view's old and new rectangles are damaged.
struct LayerState {
    graphics::Point origin; // device pixels of the view's own (0, 0)
    graphics::Size size;
    graphics::Point boundsOrigin;
    std::vector<double> alphas; // of the root, each ancestor and the view
    std::vector<ClipShape> clips;
    LayerContent content = LayerContent::none;
    std::uint64_t contentVersion = 0;
    std::optional<graphics::Color> background;
    const void* snapshot = nullptr;
    AnimationOptions transition = transitionNone;
    double progress = 0;
    bool inSnapshot = false;
    bool live = false; // drawn afresh every frame, so never the same
    std::optional<std::int64_t> clockStep;

    friend bool operator==(const LayerState&, const LayerState&) = default;
    bool sameAs(const LayerState& other) const { return !live && *this == other; }
};

// One visible view in one frame, with presentation values; children back to front.
struct Layer {
    View* view = nullptr;
    LayerRecord* record = nullptr;
    Layer* parent = nullptr;
    std::vector<Layer> children;

    LayerState state;
    graphics::Rect frame; // presentation frame, in the superview's bounds space
    double alpha = 1;     // presentation alpha
    bool clips = false;
    double cornerRadius = 0; // as drawn
    std::optional<graphics::Color> background;
    std::optional<TransitionState> transition;
    bool hasShadow = false;
    bool hasBorder = false;
    // Cached content: what the backing store covers, in the view's own space.
    graphics::Rect storedArea;

    graphics::Rect deviceRect; // the view's own rectangle in device pixels, unclipped
    // Device pixels, each within what the clips above leave.
    graphics::PixelRect clipRect;
    bool roundedClipAbove = false;
    graphics::PixelRect localRect; // the view's own rectangle
    graphics::PixelRect shadowRect;
    graphics::PixelRect contentRect;
    graphics::PixelRect borderRect;
    graphics::PixelRect ownRect;     // shadow, content and border
    graphics::PixelRect subtreeRect; // ownRect and all below
    graphics::PixelRect opaqueRect;  // pixels the content covers fully, when nothing above fades it

    int order = 0;                  // the content's place in painting order
    int lastOrder = 0;              // the last place taken in this subtree
    bool inSnapshot = false;        // shown through a cross-dissolving ancestor's snapshot
    bool faded = false;             // this view or one above is translucent
    bool changed = true;            // the state differs from the frame before
    bool descendantsChanged = true; // some view below changed, came or went
};

} // namespace ui
