#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace graphics {

bool looksLikeJPEG(std::span<const std::uint8_t> bytes);
// The header is read first: sizes over the bitmap limits are refused before any pixel memory is taken.
foundation::Result<std::shared_ptr<const Image>> decodeJPEG(std::span<const std::uint8_t> bytes,
                                                            double scale = 1);
// `quality` 0...1; transparency is composited onto black, as an opaque format must.
foundation::Result<std::vector<std::uint8_t>> encodeJPEG(const Image& image, double quality);

} // namespace graphics
