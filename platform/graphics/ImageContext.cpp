/*
 * Keeps a per-thread stack of drawing contexts. beginImageContext pushes one over a new bitmap,
 * pushContext pushes a caller's context, and currentContext reads the top. Each entry records
 * whether it is an image context. Each pop removes the top only when it is of its own kind, so a
 * mismatched pop does nothing.
 */
#include "platform/graphics/ImageContext.h"

#include "platform/graphics/MainScreen.h"

#include <cmath>
#include <vector>

namespace graphics {

namespace {

struct Entry {
    std::shared_ptr<GraphicsContext> context;
    bool isImageContext;
    bool opaque;
};

thread_local std::vector<Entry> contextStack;

// Rounds up so that a fractional pixel is kept: 33.4 points at scale 3 are 100.2 pixels, giving
// 101, while 100.0000001 gives 100.
int pixelsFor(double points, double scale)
{
    // A point size that is a whole number of pixels must not gain one from rounding noise.
    return int(std::ceil(points * scale - 1e-6));
}

} // namespace

void beginImageContext(Size size, bool opaque, double scale)
{
    // The negated test also refuses NaN sides; the same form below sends a zero, negative or NaN
    // scale to the main screen's.
    if (!(size.width > 0) || !(size.height > 0)) {
        return;
    }
    if (!(scale > 0)) {
        scale = mainScreenScale();
    }
    const double widthPixels = size.width * scale;
    const double heightPixels = size.height * scale;
    // Checked on the unrounded product, before anything is converted to int.
    if (widthPixels > maximumBitmapSide + 1 || heightPixels > maximumBitmapSide + 1) {
        return;
    }
    auto bitmap = Bitmap::create(pixelsFor(size.width, scale), pixelsFor(size.height, scale),
                                 opaque ? Bitmap::Fill::opaqueBlack : Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return;
    }
    contextStack.push_back({GraphicsContext::create(std::move(*bitmap), scale, !opaque), true, opaque});
}

std::shared_ptr<GraphicsContext> currentContext()
{
    // A copy of the shared pointer, so the caller keeps the context alive after a pop.
    return contextStack.empty() ? nullptr : contextStack.back().context;
}

std::shared_ptr<const Image> imageFromCurrentContext()
{
    if (contextStack.empty() || !contextStack.back().isImageContext) {
        return nullptr;
    }
    return contextStack.back().context->makeImage(contextStack.back().opaque);
}

void endImageContext()
{
    if (!contextStack.empty() && contextStack.back().isImageContext) {
        contextStack.pop_back();
    }
}

void pushContext(std::shared_ptr<GraphicsContext> context)
{
    if (context) {
        contextStack.push_back({std::move(context), false, false});
    }
}

void popContext()
{
    if (!contextStack.empty() && !contextStack.back().isImageContext) {
        contextStack.pop_back();
    }
}

} // namespace graphics
