#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

#include <memory>

namespace graphics {

/*
 * The stack of current drawing contexts, one per thread, as the platform keeps it.
 *
 * 1. beginImageContext(size, opaque, scale) makes a bitmap of size × scale pixels (scale 0 = the main
 *    screen's), pushes a context on it and makes it current; a zero width or height pushes nothing.
 * 2. currentContext() is the top of the stack, or null.
 * 3. imageFromCurrentContext() is an image of what the top image context holds now (null when the top is
 *    not an image context); later drawing does not change that image.
 * 4. endImageContext() pops the top image context; the one below is current again.
 * A view's display pass pushes its own context with pushContext and pops it after drawing.
 */
void beginImageContext(Size size, bool opaque, double scale);
std::shared_ptr<GraphicsContext> currentContext();
std::shared_ptr<const Image> imageFromCurrentContext();
void endImageContext();

void pushContext(std::shared_ptr<GraphicsContext> context);
void popContext();

} // namespace graphics
