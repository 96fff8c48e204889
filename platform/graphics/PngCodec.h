#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace graphics {

bool looksLikePNG(std::span<const std::uint8_t> bytes);
// The header is read first: sizes over the bitmap limits are refused before any pixel memory is taken.
foundation::Result<std::shared_ptr<const Image>> decodePNG(std::span<const std::uint8_t> bytes, double scale = 1);
// RGBA at a fast compression level; an image without a bitmap is an error.
foundation::Result<std::vector<std::uint8_t>> encodePNG(const Image& image);

} // namespace graphics
