#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelRect.h"
#include "platform/ui/Layer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class View;

// What a view's drawing looked like when its backing store was drawn; another value, another drawing.
struct StoreKey {
    std::uint64_t contentVersion = 0;
    graphics::Size size;
    graphics::Point boundsOrigin;
    std::optional<graphics::Color> background;
    graphics::Point phase; // where the view lies within a device pixel
    double scale = 0;
    std::vector<ClipShape> clips; // drawn in, relative to the whole pixel of the view's origin
    graphics::Rect area;          // of the view's own space that the store holds
    std::optional<std::int64_t> clockStep;
    friend bool operator==(const StoreKey&, const StoreKey&) = default;
};

// What a compositor keeps of one view from frame to frame.
struct LayerRecord {
    std::weak_ptr<View> view;
    std::uint64_t seenInFrame = 0;
    bool shown = false; // drawn in an earlier frame
    LayerState state;
    graphics::PixelRect ownRect;
    std::vector<const View*> children;

    // Where `draw` paints, asked again only when the content changes.
    std::uint64_t drawingVersion = 0;
    graphics::Size drawingSize;
    graphics::Point drawingBoundsOrigin;
    std::optional<graphics::Rect> drawingBounds;
    bool drawingKnown = false;

    // The backing store of cached content.
    std::shared_ptr<graphics::Bitmap> store;
    graphics::PixelRect storeRect;
    StoreKey storeKey;

    // A cross-dissolve's new content, taken once and dropped when it changes.
    graphics::ImagePtr freshSnapshot;
    graphics::Size freshSize;
    double freshScale = 0;
};

} // namespace ui
