#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/FillRegion.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <span>

namespace graphics {

bool looksLikeWebP(std::span<const std::uint8_t> bytes);
// Lossy, lossless, with or without alpha; an animation gives its first frame on its canvas, as a still
// picture would show it. Sizes over the bitmap limits are refused before decoding.
foundation::Result<std::shared_ptr<const Image>> decodeWebP(std::span<const std::uint8_t> bytes,
                                                            double scale = 1);
// Only what a view of `view` pixels shows with `fitting` (see FillRegion): libwebp crops and area-averages
// while it decodes, so only the result is held (an animation's canvas is decoded whole first).
foundation::Result<std::shared_ptr<const Image>> decodeWebPForView(std::span<const std::uint8_t> bytes,
                                                                   PixelSize view, Fitting fitting);

} // namespace graphics
