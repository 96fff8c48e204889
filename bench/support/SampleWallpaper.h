#pragma once

#include "platform/graphics/Image.h"

#include <cstdint>
#include <vector>

namespace benchsupport {

inline constexpr int sampleWallpaperWidth = 1170;
inline constexpr int sampleWallpaperHeight = 2532;

// A full-screen, photo-like opaque picture at scale 1 (so 1170 x 2532 points, as a decoded download is);
// each `variant` looks different.
graphics::ImagePtr sampleWallpaper(int variant);
// The same as a JPEG file, as the backend serves wallpapers.
std::vector<std::uint8_t> sampleWallpaperJpeg(int variant);

} // namespace benchsupport
