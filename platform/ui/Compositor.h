#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Region.h"
#include "platform/ui/LayerTree.h"

#include <cstdint>
#include <memory>

namespace ui {

class View;

/*
 * Keeps a frame buffer up to date with a view hierarchy as it shows (presentation values), redrawing
 * only what changed. Both front ends draw their window through one.
 *
 * 1. Nothing changed under the root since the last frame (its hierarchy version, the clock while
 *    animations run, content that is drawn afresh every frame, the step of content that follows the
 *    clock): nothing is drawn at all. While content that follows the clock (a spinner) shows, a frame
 *    is always due (`needsFrame`), so the window draws it as it turns, and only its rectangle.
 * 2. Otherwise the hierarchy is laid out and its layers are built (LayerTree); views whose state
 *    differs from the last frame damage their old and new rectangles.
 * 3. The damaged rectangles are painted back to front (LayerPainter), the rest of the frame is kept.
 *    Views keep their drawing in backing stores between frames, so moving or fading one redraws
 *    nothing of it.
 * A frame of another bitmap or size, or a new root, is painted whole.
 */
class Compositor {
public:
    explicit Compositor(double scale, graphics::Color backdrop = graphics::Color::blackColor());
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    double scale() const { return scale_; }
    // A new scale paints the next frame whole.
    void setScale(double scale);

    // Brings `frame` up to date with `root` (drawn at the frame's origin, its own frame origin ignored)
    // and returns the device pixels it painted: none when nothing changed.
    graphics::Region compose(View& root, const std::shared_ptr<graphics::Bitmap>& frame);
    // True when something under `root` changed since the last frame, which is then due.
    bool needsFrame(const View& root) const;
    // The next frame is painted whole.
    void invalidate() { valid_ = false; }

private:
    double scale_;
    graphics::Color backdrop_;
    LayerRecords records_;
    std::weak_ptr<graphics::Bitmap> frame_;
    const View* root_ = nullptr;
    std::uint64_t rootVersion_ = 0;
    std::uint64_t frameNumber_ = 0;
    double lastTime_ = 0;
    bool hadLiveContent_ = false;
    bool showedClockContent_ = false;
    bool valid_ = false;
};

} // namespace ui
