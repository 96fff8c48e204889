#pragma once

#include "platform/graphics/ImageFormat.h"

#include <cstdint>
#include <vector>

namespace graphics {

// The file an image was decoded from, as it was published: what the photo album writes instead of
// encoding the pixels again.
struct EncodedImage {
    ImageFormat format;
    std::vector<std::uint8_t> bytes;
};

} // namespace graphics
