#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/FillRegion.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace graphics {

bool looksLikeJPEG(std::span<const std::uint8_t> bytes);
// The header is read first: sizes over the bitmap limits are refused before any pixel memory is taken.
foundation::Result<std::shared_ptr<const Image>> decodeJPEG(std::span<const std::uint8_t> bytes,
                                                            double scale = 1);
// Only what a view of `view` pixels shows with `fitting` (see FillRegion), row by row through
// libjpeg-turbo's scaled decoding at the smallest eighth that still has the pixels the view needs, each
// row area-averaged down to them as it comes, so the picture is never held whole. The image's point
// size is that of the part shown.
foundation::Result<std::shared_ptr<const Image>> decodeJPEGForView(std::span<const std::uint8_t> bytes,
                                                                   PixelSize view, Fitting fitting);
// `quality` 0...1; transparency is composited onto black, as an opaque format must.
foundation::Result<std::vector<std::uint8_t>> encodeJPEG(const Image& image, double quality);

} // namespace graphics
