/*
 * Times a minimal reference frame drawn with Cairo alone: a black fill and one half-alpha
 * wallpaper painted into a bitmap of the same size. medianSeconds repeats this on one static
 * instance and returns the median time.
 */
#include "bench/support/AnchorFrame.h"

#include "bench/support/MemoryFloor.h"
#include "bench/support/SampleWallpaper.h"

#include <cairo.h>
#include <chrono>
#include <utility>
#include <vector>

namespace benchsupport {

AnchorFrame::AnchorFrame()
    : frame_(graphics::Bitmap::create(sampleWallpaperWidth, sampleWallpaperHeight).value()),
      image_(sampleWallpaper(0)->bitmap())
{
}

void AnchorFrame::paint()
{
    cairo_t* cr = cairo_create(frame_->surface());
    cairo_scale(cr, 3, 3);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    // Undoes the scale of 3, so the image, already in pixels, is painted 1:1 at the origin.
    cairo_scale(cr, 1.0 / 3, 1.0 / 3);
    cairo_set_source_surface(cr, image_->surface(), 0, 0);
    cairo_paint_with_alpha(cr, 0.5);
    cairo_destroy(cr);
    // The flush keeps pending drawing inside the timed call.
    cairo_surface_flush(frame_->surface());
}

double AnchorFrame::medianSeconds()
{
    using Clock = std::chrono::steady_clock;
    // Static, so it is built once per process; the five untimed paints warm it up.
    static AnchorFrame anchor;
    for (int i = 0; i < 5; ++i) {
        anchor.paint();
    }
    std::vector<double> seconds;
    const auto end = Clock::now() + std::chrono::milliseconds(250);
    // Takes at least 15 samples and keeps sampling for at least 250 ms.
    while (seconds.size() < 15 || Clock::now() < end) {
        const auto start = Clock::now();
        anchor.paint();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return median(std::move(seconds));
}

} // namespace benchsupport
