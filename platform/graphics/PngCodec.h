#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/FillRegion.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace graphics {

bool looksLikePNG(std::span<const std::uint8_t> bytes);
// The header is read first: sizes over the bitmap limits are refused before any pixel memory is taken.
foundation::Result<std::shared_ptr<const Image>> decodePNG(std::span<const std::uint8_t> bytes,
                                                           double scale = 1);
// Only what a view of `view` pixels shows with `fitting` (see FillRegion), area-averaged row by row as
// the rows arrive, so a large picture never needs its whole bitmap in memory (an interlaced one does,
// within the bitmap limits, since its rows come in several passes).
foundation::Result<std::shared_ptr<const Image>> decodePNGForView(std::span<const std::uint8_t> bytes,
                                                                  PixelSize view, Fitting fitting);
// Lossless: RGB when every pixel is opaque, else RGBA, at a fast compression level; an image without a
// bitmap is an error.
foundation::Result<std::vector<std::uint8_t>> encodePNG(const Image& image);

} // namespace graphics
