#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

namespace services {

// The image work of the image picker: small previews for its grid and the crop of its editing step.
class ImageEditing {
public:
    // A square preview of `side` points at `scale`, the image filling it (aspect fill, centred).
    static foundation::Result<graphics::ImagePtr> thumbnail(const graphics::Image& image, double side,
                                                            double scale);

    // The pixels of `rect` (in points of the image), at the image's scale; the rectangle is kept inside
    // the image. An empty intersection is an error.
    static foundation::Result<graphics::ImagePtr> crop(const graphics::Image& image, graphics::Rect rect);

    // The largest centred square of a size, the editing step's starting crop.
    static graphics::Rect centredSquare(graphics::Size size);
};

} // namespace services
