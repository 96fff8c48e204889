#pragma once

#include "platform/foundation/Result.h"

#include <vector>

namespace samplewallpapers {

// Baseline JPEG through libjpeg-turbo, 4:2:0 chroma, as phone wallpapers are usually stored.
class JpegEncoder {
public:
    // `rgb` holds width × height pixels of three bytes, rows top to bottom; quality is 1 to 100.
    static foundation::Result<std::vector<unsigned char>> encode(const std::vector<unsigned char>& rgb,
                                                                 int width, int height, int quality);
};

} // namespace samplewallpapers
