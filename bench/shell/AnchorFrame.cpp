/*
 * Paints a fixed frame into a bitmap the size of the sample wallpaper: a black fill, then the
 * first sample wallpaper at half opacity, then a flush so the surface holds the finished pixels on
 * return.
 */
#include "bench/shell/AnchorFrame.h"

#include "bench/shell/SampleWallpaper.h"

#include <cairo.h>

namespace shellbench {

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
    cairo_scale(cr, 1.0 / 3, 1.0 / 3);
    cairo_set_source_surface(cr, image_->surface(), 0, 0);
    cairo_paint_with_alpha(cr, 0.5);
    cairo_destroy(cr);
    cairo_surface_flush(frame_->surface());
}

} // namespace shellbench
